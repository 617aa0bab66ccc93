#pragma once
// Accelerator texts ("option+shift+t") in keybinder's form ("<Alt><Shift>t").

#include <optional>
#include <string>
#include <string_view>

namespace tovi::platform::linux_backend {

// Nothing for a text without a key, with an unknown modifier or two keys.
std::optional<std::string> keybinder_accelerator(std::string_view text);

}  // namespace tovi::platform::linux_backend
