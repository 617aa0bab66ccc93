#include <chrono>
#include <future>

#include "lib/sidecar/host.h"
#include "platform/app.h"

namespace tovi {
namespace {

class AppBootHost final : public BootHost {
 public:
  AppBootHost(platform::App& app, std::shared_ptr<platform::SidecarSpawner> spawner)
      : m_app(app), m_spawner(std::move(spawner)) {}

  bool has_main_window() override {
    if (m_app.on_main_thread()) return m_app.get_window("main") != nullptr;
    // Windows live on the main loop; ask there. A loop that no longer answers
    // (the application is ending) counts as no window.
    auto promise = std::make_shared<std::promise<bool>>();
    auto future = promise->get_future();
    platform::App* app = &m_app;
    m_app.run_on_main([promise, app] { promise->set_value(app->get_window("main") != nullptr); });
    if (future.wait_for(std::chrono::seconds(5)) != std::future_status::ready) return false;
    return future.get();
  }

  Status navigate_main(const std::string& url) override { return m_app.navigate("main", url); }

  Result<platform::SpawnedSidecar> spawn_bridge(const std::vector<std::string>& args) override {
    return m_spawner->spawn_sidecar("tovi", args);
  }

  platform::StateRegistry& state() override { return m_app.state(); }

 private:
  platform::App& m_app;
  std::shared_ptr<platform::SidecarSpawner> m_spawner;
};

}  // namespace

std::unique_ptr<BootHost> make_app_boot_host(platform::App& app,
                                             std::shared_ptr<platform::SidecarSpawner> spawner) {
  return std::make_unique<AppBootHost>(app, std::move(spawner));
}

}  // namespace tovi
