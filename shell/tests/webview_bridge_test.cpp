// The page-to-native object in a real WebKitGTK view: calls, refusals as plain
// messages, events to listeners, the "_blank" link rule, limits on what a page
// may send, a report frame that has neither the object nor a way to post to the
// shell, recovery from an ended web process, and native access that outlives a
// load that never commits.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "fixtures/support.h"

#include "lib/acl/acl.h"
#include "lib/context/context.h"
#include "lib/run.h"
#include "lib/sidecar/boot_error.h"
#include "lib/updater/plugin.h"
#include "platform/linux/gtk_app.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::Json;

// The script runs its checks in order, gathers the results in `r` and sends them once through
// `test_report`; an exception lands in `r.error`, so a failing step still ends the run early. The
// message listener stands before the iframe because the frame may post its result while the rest
// of the page is still being parsed. `deep` nests arrays in a loop, so even 50000 levels need no
// recursion in the page.
constexpr const char* kPage = R"HTML(<!doctype html><html><body>
<a id="out" href="https://example.com/" target="_blank">out</a>
<a id="mail" href="mailto:someone@example.com" target="_blank">mail</a>
<a id="same" href="https://example.com/">same window</a>
<script>
var frameResult = new Promise(function (resolve) {
  window.addEventListener('message', function (m) { resolve(m.data); });
});
</script>
<iframe sandbox="allow-scripts" src="/frame.html"></iframe>
<script>
var deep = function (n) { var v = 1; for (var i = 0; i < n; i++) v = [v]; return v; };
var outcome = function (p) {
  return p.then(function () { return 'resolved'; }, function (e) { return 'rejected: ' + e; });
};
(async function () {
  var N = window.__TOVI_NATIVE__;
  var r = { native: typeof N };
  try {
    r.version = await N.invoke('plugin:app|version');
    // Answered later, from the updater's worker thread.
    r.update = await outcome(N.invoke('plugin:updater|check', { timeout: 5000 }));
    // The arguments object and keyValues are two levels; the limit is 64.
    var log = function (depth) {
      return N.invoke('plugin:log|log', { level: 3, message: 'deep', keyValues: { k: deep(depth - 2) } });
    };
    r.atLimit = await outcome(log(64));
    r.overLimit = await outcome(log(65));
    r.farOver = await outcome(log(50000));
    try { await N.invoke('plugin:window|show'); r.refused = 'resolved'; }
    catch (e) { r.refused = e; r.refusedType = typeof e; }
    r.event = await new Promise(function (resolve) {
      N.listen('ping', resolve).then(function (unlisten) {
        r.unlisten = typeof unlisten;
        return N.invoke('plugin:event|emit', { event: 'ping', payload: { a: 1 } });
      });
    });
    var click = function (id) {
      return !document.getElementById(id).dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
    };
    r.blankPrevented = click('out');
    r.mailPrevented = click('mail');
    r.samePrevented = (function () {
      var a = document.getElementById('same');
      var prevented = false;
      a.addEventListener('click', function (e) { prevented = e.defaultPrevented; e.preventDefault(); });
      a.dispatchEvent(new MouseEvent('click', { bubbles: true, cancelable: true }));
      return prevented;
    })();
    try { window.__TOVI_NATIVE__ = null; } catch (e) {}
    r.kept = window.__TOVI_NATIVE__ === N;
    r.frame = await frameResult;
  } catch (e) {
    r.error = String(e);
  }
  N.invoke('test_report', r);
})();
</script></body></html>)HTML";

// Tries to reach the shell from inside the sandboxed frame, then posts what happened to its
// parent. When `window.webkit` or the handler is absent, the first property access throws and
// `deep` becomes 'refused'. In that case `call` is never set, which the test has to allow for.
constexpr const char* kFrame = R"HTML(<!doctype html><script>
var r = { native: typeof window.__TOVI_NATIVE__ };
var deep = function (n) { var v = 1; for (var i = 0; i < n; i++) v = [v]; return v; };
try {
  window.webkit.messageHandlers.tovi.postMessage({ secret: 'guessed', cmd: 'test_frame_reached', args: deep(30000) });
  r.deep = 'posted';
} catch (e) {
  r.deep = 'refused';
}
var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tovi;
r.handler = !!h;
var done = function () { parent.postMessage(r, '*'); };
if (h) {
  Promise.resolve(h.postMessage({ secret: 'guessed', cmd: 'test_frame_reached', args: {} })).then(
    function () { r.call = 'resolved'; done(); },
    function (e) { r.call = String(e && e.message || e); done(); });
} else {
  done();
}
</script>)HTML";

// Serves the outer page and its frame from memory; other paths get no asset.
class TestPages final : public platform::AssetSource {
 public:
  std::optional<platform::Asset> get(std::string_view path) const override {
    if (path == "/index.html") return platform::Asset{kPage, "text/html; charset=utf-8"};
    if (path == "/frame.html") return platform::Asset{kFrame, "text/html; charset=utf-8"};
    return std::nullopt;
  }
};

// Runs the loop; a page that never reports must not hang the suite.
int run_with_watchdog(platform::App& app) {
  // These locals are shared with the watchdog thread by reference, so the thread has to be joined
  // before the function returns.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    // The predicate covers both a spurious wake-up and a loop that ended before this wait began.
    // It yields false only when 30 seconds pass with `finished` still unset.
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return finished; }))
      app.run_on_main([&app] { app.exit(2); });
  });
  int code = app.run();
  {
    // Setting the flag under the lock keeps it from changing between the watchdog's predicate
    // check and its sleep, where the notification would be lost and the join would last the full
    // 30 seconds.
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();
  return code;
}

// The shell's real access check, plus the test commands for the main window.
platform::AccessCheck access_with_test_commands() {
  // The returned callable outlives this function, so it shares ownership of the authority it
  // consults.
  auto authority = std::make_shared<acl::Authority>(acl::build_authority());
  return [authority](const platform::Invocation& call, std::string_view boot_page) {
    // `rfind` with position 0 is a prefix test. A `test_frame_reached` call labelled "main" passes
    // here too, so this check is not what keeps `frame_reached` false in the frame test.
    if (call.window_label == "main" && call.command.rfind("test_", 0) == 0) return Status();
    return acl::check(*authority, call.command, call.window_label, call.page_url, boot_page);
  };
}

TEST(WebViewBridge, PageCallsEventsLinksAndFramesInWebKit) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs an X display (run under shell/tests/session.sh)";
  Json report;
  bool frame_reached = false;
  AppHooks hooks;
  // The hook captures `report` and `frame_reached` by reference; both are declared before the app
  // and therefore outlive it.
  hooks.commands = [&](App& app, const platform::Invocation& call) {
    if (call.command == "test_frame_reached") frame_reached = true;
    // A call from the frame only sets its flag and stays unhandled, while `test_report` alone
    // stores a result and stops the loop.
    if (call.command != "test_report") return CommandOutcome::not_handled();
    report = call.args;
    app.exit(0);
    return CommandOutcome::resolve();
  };
  platform::AppSpec spec =
      make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), std::move(hooks));
  // Assets and access check are swapped after `make_app_spec` has filled in the shell's own, and
  // before the spec is moved into the app.
  spec.assets = std::make_shared<TestPages>();
  spec.access_check = access_with_test_commands();
  // An update channel that refuses connections at once.
  for (auto& plugin : spec.plugins) {
    if (plugin->name() != "updater") continue;
    updater::UpdaterConfig channel;
    channel.endpoints = {"https://127.0.0.1:1/latest.json"};
    channel.current_version = "0.3.4";
    // `plugin` is a reference into the spec's list, so this assignment replaces the updater in its
    // slot and leaves the other plugins as they were.
    plugin = updater::make_updater_plugin(channel, platform::make_http_client());
  }
  platform::linux_backend::GtkApp app(std::move(spec));
  ASSERT_TRUE(app.build());

  int code = run_with_watchdog(app);
  // A timeout gives code 2 and stops the test here, since `report` would still be null and the
  // field reads below would mean nothing.
  ASSERT_EQ(code, 0) << "the page did not report within 30 s";
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_FALSE(report.contains("error")) << report.dump();
  EXPECT_EQ(report.value("native", ""), "object");
  EXPECT_EQ(report.value("version", ""), "0.3.4");
  // Only the start of the message is compared, as the text after it may carry details of the
  // failed connection.
  EXPECT_EQ(report.value("update", "").rfind("rejected: update manifest could not be fetched", 0), 0u)
      << report.dump();
  EXPECT_EQ(report.value("refused", ""), "Command plugin:window|show not allowed by ACL");
  EXPECT_EQ(report.value("refusedType", ""), "string");
  EXPECT_EQ(report.value("unlisten", ""), "function");
  // The size check pins the event object to exactly the two members tested next, so an extra field
  // passed to listeners would fail.
  EXPECT_EQ(report["event"].size(), 2u);
  EXPECT_EQ(report["event"]["event"], "ping");
  EXPECT_EQ(report["event"]["payload"], (Json{{"a", 1}}));
  // For this and the other boolean fields the fallback is the opposite of the expected value, so a
  // field the page never set fails instead of passing by accident.
  EXPECT_EQ(report.value("blankPrevented", false), true);
  EXPECT_EQ(report.value("mailPrevented", false), true);
  EXPECT_EQ(report.value("samePrevented", true), false);
  EXPECT_EQ(report.value("kept", false), true);
  EXPECT_EQ(report.value("atLimit", ""), "resolved");
  // The arguments object and `keyValues` add two levels to the arrays under `k`. `log(64)` sends
  // 62 arrays, 64 levels in all, and resolves; `log(65)` sends 63, reaches 65 and is refused.
  EXPECT_EQ(report.value("overLimit", ""),
            "rejected: invalid args for command plugin:log|log: nested deeper than 64 levels");
  // At 50000 levels only a rejection is required, with no fixed wording for its reason.
  EXPECT_EQ(report.value("farOver", "").rfind("rejected: ", 0), 0u) << report.dump();
  const Json& frame = report["frame"];
  EXPECT_EQ(frame.value("native", ""), "undefined") << frame.dump();
  EXPECT_EQ(frame.value("deep", ""), "refused") << frame.dump();
  EXPECT_EQ(frame.value("handler", true), false) << frame.dump();
  // With no handler in the frame `call` is missing and reads as an empty string, which passes;
  // only a call that was answered fails.
  EXPECT_NE(frame.value("call", ""), "resolved") << frame.dump();
  EXPECT_FALSE(frame_reached);
}

// The web processes that serve this test process's views (descendants of it).
std::vector<pid_t> own_web_processes() {
  std::vector<pid_t> out;
  auto parent_of = [](pid_t pid) -> pid_t {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The stat line reads like "812 (a) b) S 640 ...", and the name in parentheses may itself hold
    // spaces or a ')'. Parsing therefore starts after the last ')', giving state S and parent 640
    // here.
    auto close = line.rfind(')');
    // A process that has already gone gives an empty line; the 0 returned then ends the caller's
    // walk.
    if (close == std::string::npos) return 0;
    std::istringstream rest(line.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    return ppid;
  };
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Entries that are not purely digits, such as "self" or "meminfo", are not processes, and
    // `stoi` below relies on this filter.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string text;
    std::getline(comm, text);
    // Linux cuts `comm` to 15 characters, so "WebKitWebProcess" appears without its final "s".
    if (text.rfind("WebKitWebProces", 0) != 0) continue;
    const pid_t pid = std::stoi(name);
    // The whole ancestry is climbed because a web process may be started through a helper and not
    // be a direct child. The climb stops at process 1 or at an unreadable parent.
    for (pid_t p = parent_of(pid); p > 1; p = parent_of(p)) {
      if (p == ::getpid()) {
        out.push_back(pid);
        break;
      }
    }
  }
  return out;
}

// Reports on every load, so the number of `test_loaded` calls is the number of times the page has
// run.
constexpr const char* kReportingPage = R"HTML(<!doctype html><body><script>
window.__TOVI_NATIVE__.invoke('test_loaded', {});
</script></body>)HTML";

class OnePage final : public platform::AssetSource {
 public:
  std::optional<platform::Asset> get(std::string_view path) const override {
    if (path == "/index.html") return platform::Asset{kReportingPage, "text/html; charset=utf-8"};
    return std::nullopt;
  }
};

TEST(WebViewBridge, AnEndedWebProcessReloadsThePage) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs an X display (run under shell/tests/session.sh)";
  int loads = 0;
  AppHooks hooks;
  hooks.commands = [&](App& app, const platform::Invocation& call) {
    if (call.command != "test_loaded") return CommandOutcome::not_handled();
    // The first report kills the web process that sent it; only a second report, from the reloaded
    // page, ends the loop with 0. Without a reload the watchdog ends it with 2.
    if (++loads == 1) {
      auto victims = own_web_processes();
      // `EXPECT` is used because `ASSERT` returns void and this lambda has to return an outcome.
      EXPECT_FALSE(victims.empty()) << "no web process found";
      for (pid_t pid : victims) ::kill(pid, SIGKILL);
    } else {
      app.exit(0);
    }
    return CommandOutcome::resolve();
  };
  platform::AppSpec spec =
      make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), std::move(hooks));
  spec.assets = std::make_shared<OnePage>();
  spec.access_check = access_with_test_commands();
  platform::linux_backend::GtkApp app(std::move(spec));
  ASSERT_TRUE(app.build());
  EXPECT_EQ(run_with_watchdog(app), 0) << "the page never came back after its web process ended";
  EXPECT_EQ(loads, 2);
}

// A small HTTP server: the first GET gets a page, every later one 204 No
// Content, which starts a load in the web view that never commits.
class FirstPageThenNoContent {
 public:
  FirstPageThenNoContent()
      : m_port(testing::free_port()), m_listener(m_port, [this](int fd) { answer(fd); }) {}
  std::uint16_t port() const { return m_port; }

 private:
  void answer(int fd) {
    std::string req;
    char buf[2048];
    // A request may arrive in several pieces, so reading goes on until the blank line that ends
    // the headers, or until the peer closes or an error occurs.
    while (req.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n <= 0) break;
      req.append(buf, static_cast<std::size_t>(n));
    }
    const std::string body = "<!doctype html><title>first</title><p>first page</p>";
    // `fetch_add` returns the count before the increment, so only the first request sees 0 and
    // gets the page. `no-store` keeps the later back navigation from being served out of a cache,
    // which would never meet the 204.
    const std::string reply =
        m_gets.fetch_add(1) == 0
            ? "HTTP/1.1 200 OK\r\nCache-Control: no-store\r\nContent-Type: text/html\r\nContent-Length: " +
                  std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body
            : std::string("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
    (void)!::write(fd, reply.data(), reply.size());
    ::close(fd);
  }
  std::uint16_t m_port;
  std::atomic<int> m_gets{0};
  // Declared last because its callback uses `m_gets` and its constructor takes `m_port`; members
  // are built in declaration order and destroyed in reverse, so the listener goes first.
  testing::Listener m_listener;
};

// Shared by the setup hook, which fills in `app`, and the load handler, which advances `finished`.
struct BootPageSteps {
  platform::App* app = nullptr;
  int finished = 0;
};

void on_boot_page_load(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* steps = static_cast<BootPageSteps*>(data);
  // WebKit also signals a finished load after a failed one, so the 204 still counts as a step
  // although no new document appears.
  if (event != WEBKIT_LOAD_FINISHED) return;
  auto run = [view](const char* script) {
    webkit_web_view_evaluate_javascript(view, script, -1, nullptr, nullptr, nullptr, nullptr,
                                        nullptr);
  };
  // Each finished load triggers the action that causes the next, so the order of the cases is the
  // order of navigation.
  switch (++steps->finished) {
    case 1:  // the first page: the shell surfaces its boot-error page
      (void)steps->app->navigate("main", boot_error_data_url("tovi sidecar did not start."));
      break;
    case 2:  // the boot page: back to a URL that now answers 204
      run("history.back()");
      break;
    case 3:  // that load ended without a new document: press Restart
      // The boot page is still on display because nothing replaced it. Its button must still reach
      // the native side, and the resulting `restart_app` call ends the test.
      run("document.querySelector('button').click()");
      break;
    default:
      break;
  }
}

TEST(WebViewBridge, BootPageRestartsAfterABackNavigationThatNeverCommits) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs an X display (run under shell/tests/session.sh)";
  FirstPageThenNoContent server;
  bool restarted = false;
  BootPageSteps steps;
  AppHooks hooks;
  hooks.setup = [&steps](App& app) {
    steps.app = &app;
    auto* window = static_cast<platform::linux_backend::GtkAppWindow*>(app.get_window("main"));
    // Connected during setup so that the first page's finish is counted; missing it would shift
    // every later step by one.
    g_signal_connect(window->view(), "load-changed", G_CALLBACK(on_boot_page_load), &steps);
    return Status();
  };
  hooks.commands = [&](App& app, const platform::Invocation& call) {
    if (call.command != "restart_app") return CommandOutcome::not_handled();
    restarted = true;  // the real command would exec the test binary again
    app.exit(0);
    return CommandOutcome::resolve();
  };
  platform::AppSpec spec =
      make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), std::move(hooks));
  // Points the main window at the local server in place of the packaged page. The access check
  // stays the shell's own here, so `restart_app` has to pass it from the boot page.
  spec.windows[0].url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
  platform::linux_backend::GtkApp app(std::move(spec));
  ASSERT_TRUE(app.build());
  EXPECT_EQ(run_with_watchdog(app), 0) << "Restart on the boot page did nothing";
  EXPECT_TRUE(restarted);
  // Exactly three finished loads show that Restart was pressed after the back navigation and not
  // on an earlier page.
  EXPECT_EQ(steps.finished, 3);
}

}  // namespace
}  // namespace tovi
