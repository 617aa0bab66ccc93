// The supervisor's view of a running application: window calls from the
// boot thread are carried over to the main loop.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "lib/sidecar/host.h"
#include "platform/fake/fake_app.h"
#include "platform/fake/fake_sidecar.h"

namespace tovi {
namespace {

// Runs `work` on another thread while this (main) thread runs the loop.
template <class T>
T from_worker(platform::fake::FakeApp& app, std::function<T()> work) {
  auto f = std::async(std::launch::async, std::move(work));
  while (f.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) app.pump();
  return f.get();
}

TEST(BootAppHost, AsksTheMainLoopAboutTheWindowAndNavigatesIt) {
  platform::AppSpec spec;
  spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
  platform::fake::FakeApp app(std::move(spec));
  app.start();
  auto spawner = std::make_shared<platform::fake::FakeSidecarSpawner>();
  auto host = make_app_boot_host(app, spawner);

  EXPECT_TRUE(from_worker<bool>(app, [&] { return host->has_main_window(); }));
  Status st = from_worker<Status>(
      app, [&] { return host->navigate_main("http://127.0.0.1:7878/?desktop=1&v=0.3.4"); });
  EXPECT_TRUE(st.ok());
  app.pump();  // the loop carries the posted navigation out
  ASSERT_FALSE(app.fake_window("main")->navigations().empty());
  EXPECT_EQ(app.fake_window("main")->navigations().back(),
            "http://127.0.0.1:7878/?desktop=1&v=0.3.4");

  spawner->script({});
  EXPECT_TRUE(host->spawn_bridge({"serve"}).ok());
  ASSERT_EQ(spawner->spawns().size(), 1u);
  EXPECT_EQ(spawner->spawns()[0].program, "tovi");

  app.destroy("main");
  EXPECT_FALSE(from_worker<bool>(app, [&] { return host->has_main_window(); }));
  EXPECT_FALSE(from_worker<Status>(app, [&] { return host->navigate_main("http://x/"); }).ok());
}

// The main loop can be held up (a secret-store prompt, the quit's shutdown wait):
// the boot thread must still see the window and have its navigation carried out
// once the loop runs again, in the order it was asked for.
TEST(BootAppHost, BusyMainLoopIsNeitherAClosedWindowNorAFailedNavigation) {
  platform::AppSpec spec;
  spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
  platform::fake::FakeApp app(std::move(spec));
  app.start();
  auto host = make_app_boot_host(app, std::make_shared<platform::fake::FakeSidecarSpawner>());

  // The loop is not pumped while the worker asks.
  auto asked = std::async(std::launch::async, [&] {
    const bool window = host->has_main_window();
    const Status landing = host->navigate_main("http://127.0.0.1:7878/?desktop=1&v=0.3.4");
    const Status error_page = host->navigate_main("data:text/html;charset=utf-8,x");
    return std::make_tuple(window, landing.ok(), error_page.ok());
  });
  const auto [window, landing_ok, error_page_ok] = asked.get();
  EXPECT_TRUE(window);
  EXPECT_TRUE(landing_ok);
  EXPECT_TRUE(error_page_ok);

  app.pump();
  EXPECT_EQ(app.fake_window("main")->navigations(),
            (std::vector<std::string>{"http://127.0.0.1:7878/?desktop=1&v=0.3.4",
                                      "data:text/html;charset=utf-8,x"}));
}

}  // namespace
}  // namespace tovi
