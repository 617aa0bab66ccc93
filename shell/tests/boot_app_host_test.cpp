// The supervisor's view of a running application: window calls from the
// boot thread are carried over to the main loop.

#include <gtest/gtest.h>

#include <atomic>
#include <future>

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

}  // namespace
}  // namespace tovi
