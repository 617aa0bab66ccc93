#pragma once
// Installing a verified package: written beside the application, checked again
// as it lies on disk, then renamed over it in one step. A failure at any point
// leaves the installed application as it was and removes what was written.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace tovi::updater {

// `check` sees the staged file's bytes as read back from disk.
Status install_file(const std::filesystem::path& root, const std::string& name,
                    std::string_view bytes,
                    const std::function<Status(std::string_view)>& check);

}  // namespace tovi::updater
