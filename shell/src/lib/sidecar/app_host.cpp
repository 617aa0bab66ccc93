/*
 * Connects the boot supervisor to the running application by forwarding its window, navigation and
 * state requests to platform::App and its spawn requests to the spawner. The supervisor sees only
 * BootHost, so it needs no knowledge of either.
 */
#include "lib/sidecar/host.h"
#include "platform/app.h"

namespace tovi {
namespace {

class AppBootHost final : public BootHost {
 public:
  AppBootHost(platform::App& app, std::shared_ptr<platform::SidecarSpawner> spawner)
      : m_app(app), m_spawner(std::move(spawner)) {}

  // A main loop that is busy for a while must not read as a closed window.
  bool has_main_window() override { return m_app.has_window("main"); }

  Status navigate_main(const std::string& url) override { return m_app.navigate("main", url); }

  Result<platform::SpawnedSidecar> spawn_bridge(const std::vector<std::string>& args) override {
    return m_spawner->spawn_sidecar("tovi", args);
  }

  platform::StateRegistry& state() override { return m_app.state(); }

 private:
  // Held by reference, so the application must outlive the host; the spawner is shared and kept
  // alive by it.
  platform::App& m_app;
  std::shared_ptr<platform::SidecarSpawner> m_spawner;
};

}  // namespace

std::unique_ptr<BootHost> make_app_boot_host(platform::App& app,
                                             std::shared_ptr<platform::SidecarSpawner> spawner) {
  return std::make_unique<AppBootHost>(app, std::move(spawner));
}

}  // namespace tovi
