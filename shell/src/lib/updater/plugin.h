#pragma once
// The updater plug-in: plugin:updater|check, download, install and
// download_and_install. Network work runs off the main thread, one operation at
// a time; download progress goes to the calling window as
// `update-download-progress` {rid, event ("Started", "Progress", "Finished"),
// downloaded, contentLength}.

#include <memory>

#include "lib/updater/updater.h"
#include "platform/app.h"
#include "platform/http.h"

namespace tovi::updater {

inline constexpr const char* kProgressEvent = "update-download-progress";

// An empty install root in `config` means the running executable's own file.
std::unique_ptr<platform::Plugin> make_updater_plugin(UpdaterConfig config,
                                                      std::shared_ptr<platform::HttpClient> http);

}  // namespace tovi::updater
