// The boot supervisor against the real stand-in bridge on a free port. The
// clock is fake (sleeps advance it, with a twentieth of the time passing for
// real), so 30 s deadlines end in about 1.5 s; one test runs on the real clock.

#include "lib/sidecar/boot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/support.h"
#include "lib/log/log.h"
#include "lib/sidecar/boot_error.h"
#include "lib/sidecar/shutdown.h"
#include "lib/state/managed.h"
#include "platform/fake/fake_clock.h"
#include "platform/process_tools.h"

namespace tovi {
namespace {

using namespace std::chrono_literals;

TEST(BootLanding, NeedsAllThreeMarkersOnOneLine) {
  struct Case {
    const char* name;
    std::string tail;
    bool lands;
  };
  // The markers may come in any order, but their case counts and they must share a line. A
  // carriage return before the line feed does no harm, and a last line without an end is judged
  // too.
  const Case cases[] = {
      {"one line, any order", "x\ndesktop=1 method=GET component=request\n", true},
      {"crlf line", "component=request method=GET path=/?desktop=1&v=0.3.4\r\nnext\n", true},
      {"last line without end", "a\ncomponent=request method=GET desktop=1", true},
      {"spread over two lines", "component=request method=GET\ndesktop=1\n", false},
      {"other case", "component=request method=get desktop=1\n", false},
      {"post is not the landing", "component=request method=POST desktop=1\n", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(tail_shows_landing(c.tail), c.lands) << c.name;
}

TEST(BootLanding, ExitWinsOverALandingLineInTheSamePass) {
  const std::string landing = "component=request method=GET desktop=1\n";
  const std::string bind = "listen: address already in use\n";
  struct Case {
    std::string tail;
    bool exited;
    PassVerdict verdict;
  };
  // The exit flag is weighed first: a landing line with exited set gives kExited. The bind text
  // matters only after an exit, where it turns kExited into kExitedBind, and it is matched by
  // case.
  const Case cases[] = {
      {landing, false, PassVerdict::kLanded},
      {landing, true, PassVerdict::kExited},
      {landing + bind, true, PassVerdict::kExitedBind},
      {bind, false, PassVerdict::kWaiting},  // a running bridge: no bind failure yet
      {"ADDRESS ALREADY IN USE\n", true, PassVerdict::kExited},
      {"", false, PassVerdict::kWaiting},
  };
  for (const auto& c : cases) {
    // The cases have no names, so the tail and the flag identify a failing one.
    EXPECT_EQ(judge_pass(c.tail, c.exited), c.verdict) << c.tail << c.exited;
  }
}

TEST(BootLanding, TimeoutMessageHasThreeLines) {
  // Only the display path is set here; the address in both expected strings is the default of
  // BootConfig.
  BootConfig config;
  config.app_data_display = "~/Library/Application Support/dev.tovi.app";
  EXPECT_EQ(timeout_message(config),
            "The tovi window did not connect to the local bridge (http://127.0.0.1:7878).\n"
            "Quit all tovi instances (Cmd+Q), then relaunch.\n"
            "If this persists, check ~/Library/Application Support/dev.tovi.app/logs/tovi.log.");
  EXPECT_EQ(landing_url(config), "http://127.0.0.1:7878/?desktop=1&v=0.3.4");
}

// Sets an environment variable of the test for the children spawned while it lives.
class ScopedEnv {
 public:
  // Keeps the pointer and not a copy, so the name must outlive the object, as a string literal
  // does.
  ScopedEnv(const char* name, const std::string& value) : m_name(name) {
    ::setenv(name, value.c_str(), 1);
  }
  // Removes the variable and does not bring back an earlier value, so two live objects should not
  // share a name.
  ~ScopedEnv() { ::unsetenv(m_name); }

 private:
  const char* m_name;
};

// Uses real child processes, sockets and process tools; only the clock and the window host are
// replaced. Tests steer the bridge through environment variables, which have to be set before
// boot() spawns it.
class BootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = testing::free_port();
    config.addr = {"127.0.0.1", port};
    config.app_data_display = "~/.local/share/tovi-test";
    spawner = platform::make_sidecar_spawner();
    host = std::make_unique<testing::TestBootHost>(spawner, testing::fake_bridge_path());
    // Carries the same port as config.addr: the bridge binds this one while the supervisor watches
    // the other, so the two must agree.
    args = {"serve",       "--embed", "--addr", "127.0.0.1:" + std::to_string(port),
            "--workspace", "/tmp"};
  }
  // The supervisor leaves a bridge running after a landing and after a timeout, so the test has to
  // end it.
  void TearDown() override { host->kill_child(); }

  void boot(platform::Clock& clock) { boot_sidecar(*host, args, config, clock, *tools); }
  void boot() {
    // With 20, a 100 ms pass takes about 5 ms of real time. The clock cannot be instant here,
    // because a real process needs time to start, bind and write its log.
    platform::fake::FakeClock clock(20);
    boot(clock);
  }

  // The supervisor's own lines, without the pump's "[sidecar]" lines.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (auto& m : capture.messages()) {
      // Pump lines arrive at their own pace; without them the remaining lines have fixed positions
      // that tests can index.
      if (m.rfind("[sidecar]", 0) != 0) out.push_back(m);
    }
    return out;
  }
  // Compares whole lines, so a line with extra text does not match.
  bool logged(const std::string& line) const {
    auto l = lines();
    return std::find(l.begin(), l.end(), line) != l.end();
  }
  std::vector<std::string> landing_navigations() const {
    std::vector<std::string> out;
    for (auto& u : host->navigations()) {
      if (u.rfind("http://", 0) == 0) out.push_back(u);
    }
    return out;
  }
  // Returns the error page's URL only if it was the last navigation. It is empty when nothing was
  // navigated or when the window was last sent to the bridge.
  std::string page() const {
    auto n = host->navigations();
    return n.empty() || n.back().rfind("data:", 0) != 0 ? "" : n.back();
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port); }

  log::ScopedCapture capture;
  std::uint16_t port = 0;
  BootConfig config;
  std::shared_ptr<platform::SidecarSpawner> spawner;
  std::unique_ptr<platform::ProcessTools> tools = platform::make_process_tools();
  std::unique_ptr<testing::TestBootHost> host;
  std::vector<std::string> args;
};

TEST_F(BootTest, LandsOnceTheBridgeLogsTheLandingRequest) {
  boot();
  EXPECT_TRUE(logged("tovi shell loaded from sidecar at " + base()));
  const std::string url = base() + "/?desktop=1&v=0.3.4";
  // Comparing the whole list also proves there was no second navigation and no error page.
  EXPECT_EQ(landing_navigations(), std::vector<std::string>{url});
  EXPECT_TRUE(logged("navigating webview to sidecar at " + url));
  EXPECT_TRUE(page().empty());
  auto handle = host->state().try_get<SidecarHandle>();
  ASSERT_TRUE(handle);
  // The slot still holds the child after landing, so the running bridge stays reachable through
  // the state.
  EXPECT_TRUE(*handle->child.lock());
  EXPECT_TRUE(port_is_listening(config.addr));  // the bridge runs on
}

TEST_F(BootTest, LandsOnTheRealClock) {
  // Checks that landing does not depend on the fake clock's scaled sleeps.
  boot(platform::system_clock());
  EXPECT_TRUE(logged("tovi shell loaded from sidecar at " + base()));
  EXPECT_EQ(host->spawns(), 1u);
}

TEST_F(BootTest, FloodOfOutputBeforeListeningStillLands) {
  ScopedEnv mode("FAKE_BRIDGE_MODE", "flood");
  // Variables are read by the child, so both stay set until the boot has ended.
  ScopedEnv lines("FAKE_BRIDGE_FLOOD_LINES", "50000");
  boot();
  EXPECT_TRUE(logged("tovi shell loaded from sidecar at " + base()));
  // The request line arrives behind 50,000 others and is still found.
  EXPECT_GE(landing_navigations().size(), 1u);
}

TEST_F(BootTest, SilentBridgeIsNavigatedEveryTwoSecondsUntilTheTimeoutPage) {
  ScopedEnv mode("FAKE_BRIDGE_MODE", "silent");
  boot();
  const auto navs = landing_navigations();
  // A pass every 100 ms over 30 s, a navigation at most every 2 s.
  EXPECT_GE(navs.size(), 13u);
  // The first navigation waits until the process listens, so the count varies. Starting at 0 s
  // gives 15, the last at 28 s; starting at 5 s gives 5, 7 and so on to 29, which is 13.
  EXPECT_LE(navs.size(), 15u);
  EXPECT_TRUE(logged("tovi shell did not load from " + base() + " within 30s"));
  EXPECT_EQ(page(), boot_error_data_url(timeout_message(config)));
  EXPECT_TRUE(port_is_listening(config.addr));  // not killed by the supervisor
  EXPECT_EQ(host->spawns(), 1u);                // a timeout is never retried
}

TEST_F(BootTest, ExitBeforeLandingShowsTheLastLineWithReplacementCharacters) {
  ScopedEnv mode("FAKE_BRIDGE_MODE", "invalid-utf8");
  boot();
  // EF BF BD is the replacement character U+FFFD in UTF-8, standing where the bridge wrote a byte
  // that is not valid UTF-8.
  const std::string failure = format_boot_error("config error: bad byte \xEF\xBF\xBD here\n");
  EXPECT_EQ(page(), boot_error_data_url(failure));
  // The log shows each line break of the message as a backslash and an "n", which keeps the entry
  // on one line. The page above gets the real line breaks.
  EXPECT_TRUE(logged(
      "tovi never reached the sidecar; surfacing boot error to the webview: " +
      std::string("tovi sidecar failed to start:\\nconfig error: bad byte \xEF\xBF\xBD here\\n") +
      std::string(kRestartHint)));
  EXPECT_EQ(host->spawns(), 1u);
}

TEST_F(BootTest, BindFailureIsRetriedOnceThenSurfaced) {
  ScopedEnv mode("FAKE_BRIDGE_MODE", "bind-fail");
  boot();
  EXPECT_EQ(host->spawns(), 2u);
  const auto l = lines();
  const std::string addr = config.addr.text();
  // Stops the test here when lines are missing, since the checks below index up to l[4].
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0].rfind("tovi sidecar exited before landing; boot failure (bind=true): ", 0), 0u);
  EXPECT_EQ(l[1], "tovi sidecar bind-failure on attempt 0; reaping stale holder of " + addr +
                      " and retrying once");
  // No holder is started in this test, so nothing keeps the port busy and no force-kill line comes
  // in between.
  EXPECT_EQ(l[2], "sidecar port " + addr + " freed after /api/shutdown");
  EXPECT_EQ(l[3].rfind("tovi sidecar exited before landing; boot failure (bind=true): ", 0), 0u);
  EXPECT_EQ(l[4].rfind("tovi never reached the sidecar; surfacing boot error to the webview: ", 0),
            0u);
  // The page quotes the bridge's own last line, which names the port.
  EXPECT_EQ(page(), boot_error_data_url(
                        format_boot_error("Error: listen tcp 127.0.0.1:" + std::to_string(port) +
                                          ": bind: address already in use\n")));
}

// A holder of the port: the stand-in bridge in "hold" mode under a chosen name.
class Holder {
 public:
  Holder(const std::string& name, std::uint16_t port) {
    // The link runs the same program under another name. That name decides the outcome: a holder
    // called "tovi" is killed, one called "port-holder" is left alone.
    std::filesystem::create_symlink(testing::fake_bridge_path(), m_dir.path() / name);
    // Ends with the constructor, so the bridge that boot() starts later does not inherit "hold"
    // mode.
    ScopedEnv mode("FAKE_BRIDGE_MODE", "hold");
    auto s = platform::make_sidecar_spawner()->spawn(
        (m_dir.path() / name).string(), {"serve", "--addr", "127.0.0.1:" + std::to_string(port)});
    EXPECT_TRUE(s.ok());
    m_child = std::move(s.value().child);
    m_events = s.value().events;
    // Waits for the port to be taken; otherwise the bridge under test could bind first and no
    // conflict would arise.
    EXPECT_TRUE(testing::eventually([&] { return port_is_listening({"127.0.0.1", port}); }));
  }
  // The result is dropped because the supervisor may have killed the holder already.
  ~Holder() { (void)m_child->kill(); }
  int pid() const { return m_child->pid(); }
  // Whether the holder has terminated (it logs nothing else once started).
  bool ended() {
    // Reads past other events until the termination shows up; a stream that ends without one gives
    // false.
    while (auto e = m_events->next()) {
      if (e->kind == platform::SidecarEvent::Kind::Terminated) return true;
    }
    return false;
  }

 private:
  // Declared first and so destroyed last: the directory with the link outlives the child started
  // from it.
  testing::TempDir m_dir;
  std::unique_ptr<platform::SidecarChild> m_child;
  std::shared_ptr<platform::SidecarEvents> m_events;
};

TEST_F(BootTest, StaleToviHolderIsKilledAndTheRetryLands) {
  Holder holder("tovi", port);
  boot();
  // The first bridge fails to bind against the holder; the second finds the port free and lands.
  EXPECT_EQ(host->spawns(), 2u);
  const auto l = lines();
  const std::string addr = config.addr.text();
  // Matches only up to the opening quote of cmd, because the command that follows contains a
  // temporary path.
  auto kill_line = std::find_if(l.begin(), l.end(), [&](const std::string& m) {
    return m.rfind("tovi holder of " + addr + " did not exit on /api/shutdown; force-killing pid=" +
                       std::to_string(holder.pid()) + " cmd=\"",
                   0) == 0;
  });
  EXPECT_NE(kill_line, l.end());
  EXPECT_TRUE(holder.ended());
  EXPECT_TRUE(logged("tovi shell loaded from sidecar at " + base()));
}

TEST_F(BootTest, ForeignHolderIsLeftAloneAndTheRetryFailureIsSurfaced) {
  Holder holder("port-holder", port);
  boot();
  EXPECT_EQ(host->spawns(), 2u);
  bool not_reaping = false;
  for (const auto& m : lines()) {
    // Checks the start and the end of the message separately, since the command between them
    // varies. The three escaped bytes are a long dash.
    not_reaping |=
        m.rfind("port " + config.addr.text() +
                    " held by non-tovi process pid=" + std::to_string(holder.pid()) + " (\"",
                0) == 0 &&
        m.find("); not reaping \xE2\x80\x94 retry will fail and surface") != std::string::npos;
  }
  EXPECT_TRUE(not_reaping);
  // The holder still answers, so it was not shut down or killed.
  EXPECT_TRUE(port_is_listening(config.addr));
  EXPECT_FALSE(page().empty());
}

TEST_F(BootTest, WindowClosedBeforeTheRetryEndsWithoutASecondBridge) {
  ScopedEnv mode("FAKE_BRIDGE_MODE", "bind-fail");
  // The window is gone by the time the first bridge has failed, which is the moment the supervisor
  // decides on a retry.
  host->close_window_after_spawns = 1;
  boot();
  EXPECT_EQ(host->spawns(), 1u);
  EXPECT_EQ(lines().back(), "tovi window closed during boot; aborting before retry");
  // Not even the error page is tried, as there is no window left to show it.
  EXPECT_TRUE(host->navigations().empty());
}

TEST_F(BootTest, SpawnErrorGoesToThePageWithoutRetry) {
  // Replaces the host from SetUp before anything was spawned; the spawner is shared and stays in
  // use.
  host = std::make_unique<testing::TestBootHost>(spawner, "/nonexistent/tovi");
  boot();
  // The failed attempt counts as a spawn, so 1 means there was no second try.
  EXPECT_EQ(host->spawns(), 1u);
  const auto l = lines();
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].rfind("failed to spawn tovi sidecar: spawn /nonexistent/tovi: ", 0), 0u);
  // Takes the system's error text from the log line instead of spelling it out, then expects the
  // page to carry the same text.
  const std::string message = l[0].substr(std::string("failed to spawn tovi sidecar: ").size());
  EXPECT_EQ(page(), boot_error_data_url(format_boot_error(message)));
  // No child was started, so no handle may be left in the state.
  EXPECT_FALSE(host->state().try_get<SidecarHandle>());
}

TEST_F(BootTest, NavigationErrorEndsTheAttempt) {
  host->fail_navigation = true;
  boot();
  EXPECT_TRUE(logged("failed to navigate to sidecar: web view refused the load"));
  EXPECT_TRUE(logged("failed to navigate to boot-error page: web view refused the load"));
  // The refused load is recorded too. One entry shows that the supervisor gave up at once instead
  // of trying again two seconds later.
  EXPECT_EQ(landing_navigations().size(), 1u);
  EXPECT_EQ(host->spawns(), 1u);
}

TEST_F(BootTest, WithoutAWindowNothingIsNavigated) {
  ScopedEnv mode("FAKE_BRIDGE_MODE", "silent");
  // The bridge runs in silent mode, so the boot goes on to its timeout and then finds no window
  // for the page either.
  host->window_exists = false;
  boot();
  EXPECT_TRUE(host->navigations().empty());
  EXPECT_TRUE(logged("cannot surface boot error: main webview not found"));
}

TEST_F(BootTest, ForeignListenerOnThePortNeverGetsTheWindow) {
  // Our bridge waits before binding while a foreign process answers on the port.
  ScopedEnv mode("FAKE_BRIDGE_MODE", "slow-start");
  // The delay is 60 s of real time, while the 30 s deadline passes in about 1.5 s, so our bridge
  // cannot bind before the boot ends.
  ScopedEnv delay("FAKE_BRIDGE_DELAY_MS", "60000");
  testing::Listener foreign(port);
  ASSERT_TRUE(foreign.ok());
  boot();
  EXPECT_TRUE(landing_navigations().empty());
  // The foreign listener makes the port answer, yet the boot ends like one whose bridge never
  // showed up.
  EXPECT_EQ(page(), boot_error_data_url(timeout_message(config)));
}

// A launcher that runs the real server as its own child: the listener belongs
// to a descendant of the child we started, which still counts as ours.
TEST_F(BootTest, BridgeStartedThroughALauncherIsNavigatedTo) {
  testing::TempDir dir;
  const auto launcher = dir.path() / "launcher";
  // "$@" hands the arguments on unchanged. The exit line after the command keeps the shell alive
  // as the server's parent, where a shell might otherwise replace itself with its last command,
  // and it passes the exit code on.
  testing::write_file(launcher, "#!/bin/sh\n'" + testing::fake_bridge_path() + "' \"$@\"\nexit $?\n",
                      true);
  host = std::make_unique<testing::TestBootHost>(spawner, launcher.string());
  boot();
  EXPECT_TRUE(logged("tovi shell loaded from sidecar at " + base()));
  EXPECT_EQ(landing_navigations(), std::vector<std::string>{base() + "/?desktop=1&v=0.3.4"});
  // Killing the launcher would leave its child behind: ask the server itself.
  graceful_shutdown_sidecar(config.addr);
  // Shutdown is awaited here because TearDown reaches only the launcher, not the server below it.
  EXPECT_TRUE(testing::eventually([&] { return !port_is_listening(config.addr); }));
}

}  // namespace
}  // namespace tovi
