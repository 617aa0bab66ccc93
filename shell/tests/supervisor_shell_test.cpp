// The whole shell under Xvfb with the stand-in bridge beside it, on the
// bridge's fixed port 127.0.0.1:7878 (hence the suite's name: ctest runs these
// one at a time). The shell and the bridge named "tovi" are copied into a
// temporary folder, where the shell finds its sidecar.

#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "fixtures/shell_run.h"
#include "fixtures/support.h"
#include "lib/sidecar/shutdown.h"
#include "platform/process_tools.h"
#include "platform/sidecar.h"

#if defined(TOVI_SHELL_BINARY)

namespace tovi {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

using testing::ShellRun;

class SupervisorShellPort7878 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_display()) GTEST_SKIP() << "needs session.sh (Xvfb, D-Bus)";
    // Another suite's bridge may still be going away.
    ASSERT_TRUE(testing::eventually([] { return !port_is_listening(); }, 30s)) << "7878 is busy";
  }
  std::unique_ptr<platform::ProcessTools> tools = platform::make_process_tools();
};

TEST_F(SupervisorShellPort7878, LandsOnTheBridgeAndQuitsFromTheTray) {
  ShellRun shell(TOVI_SHELL_BINARY, {});
  ASSERT_TRUE(shell.log_has("tovi shell loaded from sidecar at http://127.0.0.1:7878"))
      << shell.log();
  EXPECT_TRUE(testing::eventually(
      [&] {
        return shell.output().find("page loaded http://127.0.0.1:7878/?desktop=1&v=0.3.4") !=
               std::string::npos;
      },
      60s))
      << shell.output();
  EXPECT_NE(
      shell.log().find("navigating webview to sidecar at http://127.0.0.1:7878/?desktop=1&v=0.3.4"),
      std::string::npos);

  auto click = tools->run_capture(TOVI_TRAY_CLICK, {std::to_string(shell.pid()), "Quit tovi"});
  ASSERT_TRUE(click.ok());
  ASSERT_TRUE(testing::eventually([&] { return shell.ended(); }, 60s)) << click.value();
  EXPECT_EQ(shell.exit_code(), 0);
  EXPECT_NE(shell.log().find("[sidecar] level=INFO component=server msg=\"shutdown requested\""),
            std::string::npos);
  EXPECT_TRUE(testing::eventually([] { return !port_is_listening(); }, 30s));
}

TEST_F(SupervisorShellPort7878, StaleToviHolderIsReapedAndTheRetryLands) {
  testing::TempDir holder_dir;
  fs::copy_file(testing::fake_bridge_path(), holder_dir.path() / "tovi");
  ::setenv("FAKE_BRIDGE_MODE", "hold", 1);
  auto holder = platform::make_sidecar_spawner()->spawn((holder_dir.path() / "tovi").string(),
                                                        {"serve", "--addr", "127.0.0.1:7878"});
  ::unsetenv("FAKE_BRIDGE_MODE");
  ASSERT_TRUE(holder.ok());
  ASSERT_TRUE(testing::eventually([] { return port_is_listening(); }));
  const int holder_pid = holder.value().child->pid();

  ShellRun shell(TOVI_SHELL_BINARY, {});
  ASSERT_TRUE(shell.log_has("tovi shell loaded from sidecar at http://127.0.0.1:7878", 120s))
      << shell.log();
  const std::string log = shell.log();
  EXPECT_NE(log.find("tovi sidecar exited before landing; boot failure (bind=true)"),
            std::string::npos);
  EXPECT_NE(
      log.find("tovi holder of 127.0.0.1:7878 did not exit on /api/shutdown; force-killing pid=" +
               std::to_string(holder_pid)),
      std::string::npos)
      << log;
  std::optional<int> signal;
  while (auto e = holder.value().events->next()) {
    if (e->kind == platform::SidecarEvent::Kind::Terminated) signal = e->signal;
  }
  EXPECT_EQ(signal, 9);
}

TEST_F(SupervisorShellPort7878, SilentBridgeTimesOutAndRestartRestartsTheShell) {
  ShellRun shell(TOVI_SHORT_DEADLINE_SHELL, {{"FAKE_BRIDGE_MODE", "silent"}});
  ASSERT_TRUE(shell.log_has("tovi shell did not load from http://127.0.0.1:7878 within 30s"))
      << shell.log();
  ASSERT_TRUE(testing::eventually(
      [&] { return shell.output().find("page loaded data:text/html") != std::string::npos; }, 60s))
      << shell.output();
  EXPECT_NE(
      shell.log().find(
          "surfacing boot error to the webview: The tovi window did not connect to the local "
          "bridge (http://127.0.0.1:7878).\\nQuit all tovi instances (Cmd+Q), then relaunch."),
      std::string::npos)
      << shell.log();
  EXPECT_EQ(count(shell.log(), "bundled qbr sidecar not found"), 1u);

  // The page's one button, by keyboard as a user would reach it.
  auto win = tools->run_capture(
      "xdotool", {"search", "--sync", "--onlyvisible", "--pid", std::to_string(shell.pid())});
  ASSERT_TRUE(win.ok());
  const std::string wid = win.value().substr(0, win.value().find('\n'));
  ASSERT_FALSE(wid.empty());
  ASSERT_TRUE(tools->run_wait("xdotool", {"windowfocus", "--sync", wid}).ok());
  ASSERT_TRUE(tools->run_wait("xdotool", {"key", "--window", wid, "Tab", "Return"}).ok());

  // The restarted shell runs setup again and starts a new bridge.
  EXPECT_TRUE(testing::eventually(
      [&] { return count(shell.log(), "bundled qbr sidecar not found") == 2; }, 90s))
      << shell.log() << shell.output();
  EXPECT_FALSE(shell.ended());
}

}  // namespace
}  // namespace tovi

#endif
