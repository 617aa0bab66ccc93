#pragma once
// What the boot supervisor needs of the application. The App-backed host
// (app_host.cpp) carries window calls over to the main loop; tests use a host
// of their own around a real child process.

#include <memory>
#include <string>
#include <vector>

#include "platform/result.h"
#include "platform/sidecar.h"
#include "platform/state.h"

namespace tovi {

class BootHost {
 public:
  virtual ~BootHost() = default;
  // Whether the window `main` exists. Any thread.
  virtual bool has_main_window() = 0;
  // Moves the window `main` to `url`; an error when it is gone or refuses. Any thread.
  virtual Status navigate_main(const std::string& url) = 0;
  // Starts the bridge "tovi" from beside the shell's executable.
  virtual Result<platform::SpawnedSidecar> spawn_bridge(const std::vector<std::string>& args) = 0;
  virtual platform::StateRegistry& state() = 0;
};

namespace platform {
class App;
}

// The host over a running application and a spawner.
std::unique_ptr<BootHost> make_app_boot_host(platform::App& app,
                                             std::shared_ptr<platform::SidecarSpawner> spawner);

}  // namespace tovi
