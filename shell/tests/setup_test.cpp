// The setup step: engine and runtime lookup, the bridge's arguments, the log
// file, managed state and the tray, on the in-memory backend.

#include "lib/setup/setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/support.h"
#include "lib/log/log.h"
#include "lib/state/managed.h"
#include "platform/fake/fake_app.h"

namespace tovi {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The list is six fixed entries followed by optional pairs, so with() copies the fixed part and
// appends what a case expects. A missing engine or runtime drops both its flag and its path, and
// when both are present the engine pair comes first.
TEST(SetupArguments, FixedEntriesThenEngineThenRuntime) {
  const fs::path ws = "/data/dev.tovi";
  const Args fixed = {"serve",          "--embed",     "--addr",
                      "127.0.0.1:7878", "--workspace", "/data/dev.tovi"};
  auto with = [&](Args extra) {
    Args a = fixed;
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  };
  EXPECT_EQ(bridge_arguments(ws, {}, {}), fixed);
  EXPECT_EQ(bridge_arguments(ws, fs::path("/b/qbr"), {}), with({"--sidecar", "/b/qbr"}));
  EXPECT_EQ(bridge_arguments(ws, {}, fs::path("/b/ollama")), with({"--ollama", "/b/ollama"}));
  EXPECT_EQ(bridge_arguments(ws, fs::path("/b/qbr"), fs::path("/b/ollama")),
            with({"--sidecar", "/b/qbr", "--ollama", "/b/ollama"}));
  // Bytes that are not UTF-8 reach the bridge as U+FFFD.
  EXPECT_EQ(bridge_arguments(fs::path("/data/caf\xE9"), {}, {})[5], "/data/caf\xEF\xBF\xBD");
}

TEST(SetupLookup, NamesCarryTheTargetTriple) {
  EXPECT_EQ(sidecar_file_name("qbr"), std::string("qbr-") + TOVI_TARGET_TRIPLE);
#if defined(__x86_64__) && defined(__linux__)
  // The line above holds for whatever value the macro has. This literal pins the value itself, for
  // the one target the guard selects.
  EXPECT_EQ(sidecar_file_name("ollama"), "ollama-x86_64-unknown-linux-gnu");
#endif
}

// Builds the directories a bundled file may lie in but puts no file there, so each test decides
// which candidates exist. find() goes back to the disk on every call, which lets a test change the
// files between two lookups.
class SetupLookupOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    res = tmp.path() / "Resources";
    bin = tmp.path() / "MacOS";
    for (auto d : {res, res / "binaries", bin, bin / "binaries"}) fs::create_directories(d);
    name = sidecar_file_name("qbr");
  }
  // The executable itself is never created; only its parent directory matters for the candidates.
  std::optional<fs::path> find() {
    return first_regular_file(sidecar_candidates(name, res, bin / "tovi-shell"));
  }
  testing::TempDir tmp;
  fs::path res, bin;
  std::string name;
};

// Files are added from the last candidate towards the first, so each new file has to displace the
// previous result. In the opposite order the first file would keep winning and the later steps
// would show nothing.
TEST_F(SetupLookupOrder, CandidatesAreTestedInOrder) {
  EXPECT_EQ(sidecar_candidates(name, res, bin / "tovi-shell"),
            (std::vector<fs::path>{res / name, res / "binaries" / name, bin / name,
                                   bin / "binaries" / name}));
  EXPECT_EQ(sidecar_candidates(name, std::nullopt, bin / "tovi-shell"),
            (std::vector<fs::path>{bin / name, bin / "binaries" / name}));
  // A bare file name has no parent directory, so without a resource directory there is no place to
  // look and the list is empty.
  EXPECT_TRUE(sidecar_candidates(name, std::nullopt, fs::path("tovi-shell")).empty());

  EXPECT_EQ(find(), std::nullopt);
  testing::write_file(bin / "binaries" / name, "x");  // no execute permission: still found
  EXPECT_EQ(find(), bin / "binaries" / name);
  testing::write_file(bin / name, "x");
  EXPECT_EQ(find(), bin / name);
  testing::write_file(res / name, "x");
  EXPECT_EQ(find(), res / name);  // the resource directory wins
}

// A directory with the right name in the first place does not end the search. The link in the
// second place counts because its target is a regular file, and the result is the path of the
// link, not of its target.
TEST_F(SetupLookupOrder, DirectoriesAreSkippedAndLinksFollowed) {
  fs::create_directories(res / name);
  testing::write_file(tmp.path() / "real", "x");
  fs::create_symlink(tmp.path() / "real", res / "binaries" / name);
  EXPECT_EQ(find(), res / "binaries" / name);
  fs::create_symlink(tmp.path() / "nowhere", bin / name);  // dangling: a failed test
  // This leaves a directory in the first place, a dangling link in the third and nothing in the
  // second and fourth, so no candidate passes.
  fs::remove(res / "binaries" / name);
  EXPECT_EQ(find(), std::nullopt);
}

// Runs the setup step on a fake app whose data, resource and executable paths lie in a temporary
// directory. The boot is replaced by a callback that only records, so no bridge process is
// started.
class SetupStep : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::AppSpec spec;
    spec.identifier = "dev.tovi.test";
    spec.version = "0.3.4";
    spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
    // 32 x 32 pixels at 4 bytes each make 4096 bytes; the tray test looks for the same size and
    // width to see that the tray takes over this icon.
    spec.default_window_icon = platform::Icon{std::vector<std::uint8_t>(4096, 7), 32, 32};
    app = std::make_unique<platform::fake::FakeApp>(std::move(spec));
    app->data_home = tmp.path() / "data";
    // Only named here, not created; a test that puts a file there has to create the directory
    // first.
    app->resource_dir_path = tmp.path() / "res";
    app->executable_path_value = tmp.path() / "bin" / "tovi-shell";
    fs::create_directories(tmp.path() / "bin" / "binaries");
    app->start();
  }
  // Setup points the log at a file below tmp, and that target is not part of the fixture.
  // Detaching it before the members are destroyed keeps later tests from logging into this one's
  // directory.
  void TearDown() override { log::detach_file_target(); }

  // The callback runs inside run_setup, so it sees the managed state as it is at the moment of the
  // boot. boot_args stays empty when setup fails before that point.
  Status setup() {
    return run_setup(*app, [this](platform::App&, Args a) {
      boot_args = std::move(a);
      overlay_at_boot = app->state().try_get<OverlayState>() != nullptr;
    });
  }
  fs::path data() const { return tmp.path() / "data" / "dev.tovi.test"; }

  testing::TempDir tmp;
  std::unique_ptr<platform::fake::FakeApp> app;
  std::optional<Args> boot_args;
  // Starts as true so that a false value can only come from the callback.
  bool overlay_at_boot = true;
  log::ScopedCapture capture;
};

TEST_F(SetupStep, PreparesLogWorkspaceBootStateAndTray) {
  ASSERT_TRUE(setup().ok());
  EXPECT_TRUE(fs::is_directory(data() / "logs"));
  const std::string logged = testing::read_file(data() / "logs" / "tovi.log");
  EXPECT_NE(
      logged.find(
          "[WARN] bundled qbr sidecar not found; tovi will fall back to workspace/PATH resolution"),
      std::string::npos)
      << logged;
  ASSERT_TRUE(boot_args);
  EXPECT_EQ(*boot_args,
            (Args{"serve", "--embed", "--addr", "127.0.0.1:7878", "--workspace", data().string()}));
  EXPECT_FALSE(overlay_at_boot);  // the boot starts before the managed state exists
  auto overlay = app->state().try_get<OverlayState>();
  ASSERT_TRUE(overlay);
  EXPECT_FALSE(overlay->enabled.load());
  ASSERT_TRUE(app->state().try_get<CaptureSession>());
  EXPECT_FALSE(*app->state().try_get<CaptureSession>()->frame.lock());

  // The region picker exists from the start, hidden, on its embedded page.
  auto* picker = app->fake_window("region");
  ASSERT_NE(picker, nullptr);
  EXPECT_FALSE(picker->visible());
  EXPECT_EQ(picker->url(), "tovi://localhost/region.html");
  EXPECT_FALSE(picker->config().decorated);
  EXPECT_TRUE(picker->config().always_on_top);
  EXPECT_TRUE(picker->auxiliary());

  ASSERT_TRUE(app->tray());
  const auto& tray = *app->tray();
  EXPECT_EQ(tray.id, "tovi-tray");
  EXPECT_EQ(tray.tooltip, "tovi");
  EXPECT_EQ(tray.icon.width, 32u);
  EXPECT_EQ(tray.icon.rgba.size(), 4096u);
  ASSERT_EQ(tray.menu.size(), 3u);
  EXPECT_EQ(tray.menu[0].id, "show");
  EXPECT_EQ(tray.menu[0].label, "Show tovi");
  EXPECT_TRUE(tray.menu[1].is_separator());
  EXPECT_EQ(tray.menu[2].id, "quit");
  EXPECT_EQ(tray.menu[2].label, "Quit tovi");
}

// The engine lies in the last candidate place and the runtime in the first, so the two lookups
// succeed in different directories.
TEST_F(SetupStep, FoundEngineAndRuntimeJoinTheArguments) {
  const fs::path engine = tmp.path() / "bin" / "binaries" / sidecar_file_name("qbr");
  const fs::path runtime = tmp.path() / "res" / sidecar_file_name("ollama");
  fs::create_directories(runtime.parent_path());
  testing::write_file(engine, "x", true);
  testing::write_file(runtime, "x", true);
  ASSERT_TRUE(setup().ok());
  ASSERT_TRUE(boot_args);
  // Six fixed entries and two pairs of flag and path make ten, which puts the pairs at indexes 6
  // and 8.
  EXPECT_EQ(boot_args->size(), 10u);
  EXPECT_EQ((*boot_args)[6], "--sidecar");
  EXPECT_EQ((*boot_args)[7], engine.string());
  EXPECT_EQ((*boot_args)[8], "--ollama");
  EXPECT_EQ((*boot_args)[9], runtime.string());
  const auto msgs = capture.messages();
  EXPECT_NE(
      std::find(msgs.begin(), msgs.end(), "resolved bundled qbr sidecar -> " + engine.string()),
      msgs.end());
}

// One failure lies before the boot and one after it: without a data directory the boot is never
// reached, while a tray failure is reported with the boot already under way.
TEST_F(SetupStep, FailuresEndTheStartWithTheirText) {
  app->fail_data_home = "no home folder";
  Status st = setup();
  ASSERT_FALSE(st.ok());
  // rfind with position 0 can only match at the very start, so this tests for a prefix.
  EXPECT_EQ(st.error().rfind("resolve app data dir for logs: ", 0), 0u) << st.error();
  EXPECT_FALSE(boot_args);

  app->fail_data_home.reset();
  app->fail_tray = "tray unavailable";
  st = setup();
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().find("tray unavailable"), std::string::npos);
  EXPECT_TRUE(boot_args);  // the boot had already been started
}

// Builds its own app because the fixture's spec always carries an icon.
TEST(SetupStepIcon, MissingWindowIconEndsTheStart) {
  testing::TempDir tmp;
  platform::AppSpec spec;
  spec.identifier = "dev.tovi.test";
  spec.windows = {{"main", "tovi://localhost/index.html", "tovi"}};
  platform::fake::FakeApp app(std::move(spec));
  app.data_home = tmp.path();
  app.start();
  log::ScopedCapture quiet;
  bool booted = false;
  Status st = run_setup(app, [&](platform::App&, Args) { booted = true; });
  // Comes before the assertions, since a failing ASSERT returns from the test at once and would
  // leave the log target attached.
  log::detach_file_target();
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error(), "window icon");
  EXPECT_TRUE(booted);
}

}  // namespace
}  // namespace tovi
