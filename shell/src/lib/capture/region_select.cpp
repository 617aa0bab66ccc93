/*
 * Opens the region picker over a freshly captured frame, on behalf of a command or a hotkey press.
 * A request passes its gates in a fixed order: the overlay switch, a non-empty monitor list, then
 * the bridge probe. After that the chosen monitor is captured and the frame is stored in the
 * shared CaptureSession before the window is shown, so the page finds it there. A closed gate is
 * logged and still returns success, while a failed listing or capture returns an error, which the
 * hotkey path can only log.
 */
#include <algorithm>
#include <thread>

#include "lib/capture/capture.h"
#include "lib/log/log.h"
#include "lib/state/managed.h"
#include "platform/net.h"

namespace tovi {

using platform::MonitorInfo;

// The two owners are declared before env because env keeps raw pointers into them. The probe
// counts the bridge as ready when a TCP connection succeeds within the limit.
CaptureEnv& default_capture_env() {
  static std::unique_ptr<platform::ScreenCapture> screen = platform::make_screen_capture();
  static std::unique_ptr<platform::PngEncoder> png = platform::make_png_encoder();
  static CaptureEnv env{screen.get(), png.get(), [](std::chrono::milliseconds limit) {
                          return platform::tcp_connect({"127.0.0.1", 7878}, limit).ok();
                        }};
  return env;
}

// Sorts by x, then y, with an absent coordinate counted as 0. Positions (1920, 0), (0, 0) and (0,
// -1080) come out as (0, -1080), (0, 0), (1920, 0), and equal positions keep their listed order.
std::vector<MonitorInfo> order_monitors(std::vector<MonitorInfo> monitors) {
  std::stable_sort(monitors.begin(), monitors.end(), [](const MonitorInfo& a, const MonitorInfo& b) {
    auto key = [](const MonitorInfo& m) { return std::pair(m.x.value_or(0), m.y.value_or(0)); };
    return key(a) < key(b);
  });
  return monitors;
}

Result<MonitorInfo> active_monitor(platform::ScreenCapture& screen) {
  auto list = screen.monitors();
  if (!list) return make_error("list monitors: " + list.error());
  auto ordered = order_monitors(std::move(list).value());
  if (ordered.empty()) return make_error("no monitors available");
  return ordered.front();
}

namespace {

// Window calls belong to the main loop; the hotkey task posts them there.
void show_region_window(platform::App& app, const MonitorInfo& monitor) {
  // The monitor is copied because a posted task can run after this function has returned, while
  // app is held by reference and must outlive the task. The window is looked up inside the task,
  // on the thread that uses it.
  auto task = [&app, monitor] {
    platform::Window* w = app.get_window(kRegionWindow);
    if (!w) return;
    (void)w->cover(monitor.x.value_or(0), monitor.y.value_or(0), monitor.width, monitor.height);
    (void)w->show();
    (void)w->set_focus();
  };
  if (app.on_main_thread()) {
    task();
  } else {
    app.run_on_main(task);
  }
  app.emit_to(kRegionWindow, kRegionOpenedEvent, platform::Json::object());
}

}  // namespace

Status open_region_select(platform::App& app, CaptureEnv& env) {
  auto overlay = app.state().try_get<OverlayState>();
  if (!overlay || !overlay->enabled.load()) {
    log::info("open_region_select blocked: overlay feature disabled");
    return {};
  }
  // A failed listing and an empty one are both taken as missing consent.
  auto first = env.screen->monitors();
  const bool consent = first.ok() && !first.value().empty();
  // The probe runs whether or not consent holds.
  const bool ready = env.bridge_ready && env.bridge_ready(kReadinessProbe);
  if (!consent) {
    log::info("open_region_select blocked: Screen Recording consent missing");
    return {};
  }
  if (!ready) {
    log::info("open_region_select blocked: sidecar not ready");
    return {};
  }
  auto monitor = active_monitor(*env.screen);
  if (!monitor) return Error{monitor.error()};
  auto image = env.screen->capture(monitor.value());
  if (!image) return make_error("capture monitor: " + image.error());

  CapturedFrame frame;
  frame.width = image.value().width;
  frame.height = image.value().height;
  frame.image = std::move(image.value().pixels);
  if (auto session = app.state().try_get<CaptureSession>()) {
    // The lock ends with this block, before any window call. With a poisoned slot the new frame is
    // dropped and the stored one stays.
    auto slot = session->frame.lock();
    if (!slot.poisoned()) *slot = std::move(frame);  // the previous frame is freed here
  }

  if (!app.has_window(kRegionWindow)) {
    log::warn("region overlay window not found");
    return {};
  }
  show_region_window(app, monitor.value());
  return {};
}

void handle_hotkey_with(platform::App& app, const platform::ShortcutEvent& event, CaptureEnv& env,
                        const TaskStarter& start) {
  if (event.state == platform::ShortcutEvent::State::kReleased) return;
  platform::App* a = &app;
  CaptureEnv* e = &env;
  start([a, e] {
    Status st = open_region_select(*a, *e);
    if (!st) log::warn("open_region_select (hotkey) failed: " + st.error());
  });
}

void handle_hotkey(platform::App& app, const platform::ShortcutEvent& event) {
  // The application outlives every task: the shell never destroys it.
  handle_hotkey_with(app, event, default_capture_env(),
                     [](std::function<void()> task) { std::thread(std::move(task)).detach(); });
}

}  // namespace tovi
