// The page-to-native object in a real WebKitGTK view: calls, refusals as plain
// messages, events to listeners, the "_blank" link rule, and a report frame that
// has neither the object nor a way to call native commands.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/acl/acl.h"
#include "lib/context/context.h"
#include "lib/run.h"
#include "platform/linux/gtk_app.h"

namespace tovi {
namespace {

using platform::CommandOutcome;
using platform::Json;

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
(async function () {
  var N = window.__TOVI_NATIVE__;
  var r = { native: typeof N };
  try {
    r.version = await N.invoke('plugin:app|version');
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

constexpr const char* kFrame = R"HTML(<!doctype html><script>
var r = { native: typeof window.__TOVI_NATIVE__ };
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

class TestPages final : public platform::AssetSource {
 public:
  std::optional<platform::Asset> get(std::string_view path) const override {
    if (path == "/index.html") return platform::Asset{kPage, "text/html; charset=utf-8"};
    if (path == "/frame.html") return platform::Asset{kFrame, "text/html; charset=utf-8"};
    return std::nullopt;
  }
};

TEST(WebViewBridge, PageCallsEventsLinksAndFramesInWebKit) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "needs an X display (run under shell/tests/session.sh)";
  Json report;
  bool frame_reached = false;
  AppHooks hooks;
  hooks.commands = [&](App& app, const platform::Invocation& call) {
    if (call.command == "test_frame_reached") frame_reached = true;
    if (call.command != "test_report") return CommandOutcome::not_handled();
    report = call.args;
    app.exit(0);
    return CommandOutcome::resolve();
  };
  platform::AppSpec spec =
      make_app_spec(build_context(std::make_unique<assets::EmbeddedAssets>()), std::move(hooks));
  spec.assets = std::make_shared<TestPages>();
  auto authority = std::make_shared<acl::Authority>(acl::build_authority());
  // The real table, plus the two test commands for the main window.
  spec.access_check = [authority](const platform::Invocation& call, std::string_view boot_page) {
    if (call.window_label == "main" && call.command.rfind("test_", 0) == 0) return Status();
    return acl::check(*authority, call.command, call.window_label, call.page_url, boot_page);
  };
  platform::linux_backend::GtkApp app(std::move(spec));
  ASSERT_TRUE(app.build());

  // A page that never reports must not hang the suite.
  std::mutex m;
  std::condition_variable cv;
  bool finished = false;
  std::thread watchdog([&] {
    std::unique_lock lock(m);
    if (!cv.wait_for(lock, std::chrono::seconds(30), [&] { return finished; }))
      app.run_on_main([&app] { app.exit(2); });
  });
  int code = app.run();
  {
    std::lock_guard lock(m);
    finished = true;
  }
  cv.notify_all();
  watchdog.join();

  ASSERT_EQ(code, 0) << "the page did not report within 30 s";
  ASSERT_TRUE(report.is_object()) << report.dump();
  EXPECT_FALSE(report.contains("error")) << report.dump();
  EXPECT_EQ(report.value("native", ""), "object");
  EXPECT_EQ(report.value("version", ""), "0.3.4");
  EXPECT_EQ(report.value("refused", ""), "Command plugin:window|show not allowed by ACL");
  EXPECT_EQ(report.value("refusedType", ""), "string");
  EXPECT_EQ(report.value("unlisten", ""), "function");
  EXPECT_EQ(report["event"].size(), 2u);
  EXPECT_EQ(report["event"]["event"], "ping");
  EXPECT_EQ(report["event"]["payload"], (Json{{"a", 1}}));
  EXPECT_EQ(report.value("blankPrevented", false), true);
  EXPECT_EQ(report.value("mailPrevented", false), true);
  EXPECT_EQ(report.value("samePrevented", true), false);
  EXPECT_EQ(report.value("kept", false), true);
  const Json& frame = report["frame"];
  EXPECT_EQ(frame.value("native", ""), "undefined") << frame.dump();
  EXPECT_NE(frame.value("call", ""), "resolved") << frame.dump();
  EXPECT_FALSE(frame_reached);
}

}  // namespace
}  // namespace tovi
