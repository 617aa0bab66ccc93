// The whole shell under Xvfb with the stand-in bridge beside it, on the
// bridge's fixed port 127.0.0.1:7878 (hence the suite's name: ctest runs these
// one at a time). The shell and the bridge named "tovi" are copied into a
// temporary folder, where the shell finds its sidecar.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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

bool running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  auto close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// What the descriptors of `pid` point at.
std::vector<std::string> open_files(int pid) {
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto target = fs::read_symlink(it->path(), ec);
    if (!ec) out.push_back(target.string());
    ec.clear();
  }
  return out;
}

std::size_t log_handles(int pid) {
  std::size_t n = 0;
  for (const auto& f : open_files(pid)) n += f.find("tovi.log") != std::string::npos;
  return n;
}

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
  // The new image holds its own log handle only, not the old one too.
  EXPECT_EQ(log_handles(shell.pid()), 1u);
}

// A termination request ends the shell as its Quit does, so the bridge is
// asked to stop; when the shell dies outright, the bridge dies with it. The
// bridge holds nothing of the shell's but its standard streams.
TEST_F(SupervisorShellPort7878, SignalsEndTheShellAndTheBridgeWithIt) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(sig));
    ASSERT_TRUE(testing::eventually([] { return !port_is_listening(); }, 30s));
    testing::TempDir temp;
    const fs::path pid_file = temp.path() / "bridge.pid";
    const fs::path requests = temp.path() / "requests";
    ShellRun shell(TOVI_SHELL_BINARY, {{"FAKE_BRIDGE_PID_FILE", pid_file.string()},
                                       {"FAKE_BRIDGE_REQUESTS_FILE", requests.string()}});
    ASSERT_TRUE(shell.log_has("tovi shell loaded from sidecar at http://127.0.0.1:7878"))
        << shell.log();
    int bridge = 0;
    std::ifstream(pid_file) >> bridge;
    ASSERT_GT(bridge, 0);
    if (sig == SIGTERM) {
      const auto files = open_files(bridge);
      EXPECT_EQ(log_handles(bridge), 0u);
      for (const auto& f : files) {
        EXPECT_TRUE(f.rfind("pipe:", 0) == 0 || f.rfind("socket:", 0) == 0 || f == "/dev/null")
            << "the bridge holds " << f;
      }
    }

    ASSERT_EQ(::kill(shell.pid(), sig), 0);
    ASSERT_TRUE(testing::eventually([&] { return shell.ended(); }, 30s));
    EXPECT_TRUE(testing::eventually([&] { return !running(bridge); }, 30s));
    EXPECT_TRUE(testing::eventually([] { return !port_is_listening(); }, 30s));
    // The bridge records the request before it ends; the shell may be gone
    // before the bridge's last output line reaches its log.
    const bool asked =
        testing::read_file(requests).find("POST /api/shutdown HTTP/1.0") != std::string::npos;
    if (sig == SIGKILL) {
      EXPECT_FALSE(shell.exit_code().has_value());
    } else {
      EXPECT_EQ(shell.exit_code(), 0);
      EXPECT_TRUE(asked) << testing::read_file(requests);
    }
  }
}

// A bridge that floods its output neither grows the shell's memory without
// bound nor keeps its output from being logged.
TEST_F(SupervisorShellPort7878, OutputFloodKeepsTheShellsMemoryBounded) {
  constexpr int kFloodMs = 6000;
  ShellRun shell(TOVI_SHELL_BINARY,
                 {{"FAKE_BRIDGE_MODE", "flood"}, {"FAKE_BRIDGE_FLOOD_MS", std::to_string(kFloodMs)}});
  ASSERT_TRUE(shell.log_has("tovi shell loaded from sidecar at http://127.0.0.1:7878"))
      << shell.log();
  auto rss_kib = [&] {
    std::ifstream status("/proc/" + std::to_string(shell.pid()) + "/status");
    std::string key;
    long value = 0;
    while (status >> key) {
      if (key == "VmRSS:") {
        status >> value;
        return value;
      }
      status.ignore(1 << 16, '\n');
    }
    return 0L;
  };
  const long before = rss_kib();
  long most = before;
  // The flood starts half a second after the landing and lasts kFloodMs.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFloodMs + 1500);
  while (std::chrono::steady_clock::now() < end && !shell.ended()) {
    most = std::max(most, rss_kib());
    std::this_thread::sleep_for(100ms);
  }
  EXPECT_FALSE(shell.ended()) << shell.output();
  EXPECT_LT(most - before, 150L * 1024) << "RSS grew from " << before << " KiB to " << most;
  EXPECT_TRUE(shell.log_has("flood line", 5s));
}

}  // namespace
}  // namespace tovi

#endif
