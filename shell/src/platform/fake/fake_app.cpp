/*
 * Simulates windows and a main loop in memory. Tasks posted from other threads land in a queue
 * guarded by one mutex, and leave it either through the blocking run loop or through pump on the
 * caller's thread. A page load asks the app for a secret, sets the URL, commits, and only then
 * makes the secret current; page calls present that secret and may have to drain the queue before
 * their answer arrives. Most remaining overrides record what they were asked or return an injected
 * failure.
 */
#include "platform/fake/fake_app.h"

#include <chrono>
#include <memory>
#include <utility>

namespace tovi::platform::fake {

FakeWindow::FakeWindow(App& app, const WindowConfig& config)
    : Window(app, config.label, config.auxiliary), m_config(config), m_visible(config.visible) {}

// Until the commit returns, page_secret() still gives the old document's secret. The exchange then
// moves that one to previous_secret(), which is therefore empty after a window's first load.
void FakeWindow::load(const std::string& url) {
  std::string secret = app().begin_page(label());
  m_url = url;
  app().commit_page(label(), url);
  m_previous_secret = std::exchange(m_secret, secret);
}

// Drops the secret begin_page returns, so page_secret() stays that of the document still shown,
// although the URL already names the new one.
void FakeWindow::start_uncommitted_load(const std::string& url) {
  (void)app().begin_page(label());
  m_url = url;  // the view reports the load's URL while it is in flight
}

void FakeWindow::page_navigated(const std::string& url) { load(url); }

Status FakeWindow::show_impl() {
  if (fail_show) return make_error("show failed");
  m_visible = true;
  return {};
}

Status FakeWindow::hide_impl() {
  // Counted before the failure check, so refused attempts show up in hide_count() too while the
  // visibility stays as it was.
  ++m_hide_count;
  if (fail_hide) return make_error("hide failed");
  m_visible = false;
  return {};
}

Status FakeWindow::focus_impl() {
  ++m_focus_count;
  if (fail_focus) return make_error("focus failed");
  return {};
}

// The cast holds because open_window builds its windows with a FakeApp. The close takes the same
// path as a user's, so a handler can prevent it, and the status is success even then.
Status FakeWindow::close_impl() {
  static_cast<FakeApp&>(app()).user_close(label());
  return {};
}

Status FakeWindow::cover_impl(std::int32_t x, std::int32_t y, std::uint32_t width,
                              std::uint32_t height) {
  // 64-bit elements hold both signed positions and unsigned sizes without loss, for instance x =
  // -1920 beside a width of 4294967295.
  m_covered = std::array<std::int64_t, 4>{x, y, width, height};
  return {};
}

// Only successful shell navigations enter the list: a refused one returns first, and
// page_navigated calls load directly.
Status FakeWindow::navigate_impl(const std::string& url) {
  if (fail_navigate) return make_error("navigation refused");
  m_navigations.push_back(url);
  load(url);
  return {};
}

FakeApp::FakeApp(AppSpec spec) : App(std::move(spec)) {}

Status FakeApp::create_window_impl(const WindowConfig& config) {
  open_window(config);
  return {};
}

// The reference is taken before ownership moves to the app, since the pointer is null afterwards.
// Adoption comes before the first load because load reports to the app by label. Going through
// page_navigated keeps the initial URL out of navigations().
FakeWindow& FakeApp::open_window(const WindowConfig& config) {
  auto window = std::make_unique<FakeWindow>(*this, config);
  FakeWindow& ref = *window;
  adopt_window(std::move(window));
  ref.page_navigated(config.url);
  return ref;
}

FakeWindow* FakeApp::fake_window(std::string_view label) const {
  return static_cast<FakeWindow*>(get_window(label));
}

// Each task runs with the mutex released, so it can post further tasks without deadlocking; those
// run in the same call. It returns once the queue is empty and takes no notice of a requested
// exit.
void FakeApp::pump() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(m_queue_mutex);
      if (m_queue.empty()) return;
      task = std::move(m_queue.front());
      m_queue.pop_front();
    }
    task();
  }
}

int FakeApp::run_loop_impl() {
  loop_started();
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_queue_mutex);
      // Quitting does not discard work: with two tasks queued and m_quit set, both run, and the
      // third pass finds the queue empty and leaves the loop.
      m_queue_cv.wait(lock, [&] { return m_quit || !m_queue.empty(); });
      if (m_queue.empty()) break;
      task = std::move(m_queue.front());
      m_queue.pop_front();
    }
    task();
  }
  return requested_exit_code();
}

void FakeApp::request_exit_impl(int code) {
  m_exit_requests.push_back(code);
  std::lock_guard lock(m_queue_mutex);
  // Nothing resets this flag, so a loop started after an exit request still drains its queue but
  // no longer waits.
  m_quit = true;
  m_queue_cv.notify_all();
}

void FakeApp::post_to_main_impl(std::function<void()> task) {
  std::lock_guard lock(m_queue_mutex);
  m_queue.push_back(std::move(task));
  m_queue_cv.notify_all();
}

Status FakeApp::build_tray_impl(const TraySpec& spec) {
  if (fail_tray) return make_error(*fail_tray);
  m_tray = spec;
  return {};
}

Result<std::filesystem::path> FakeApp::data_home_impl() const {
  if (fail_data_home) return make_error(*fail_data_home);
  return data_home;
}

Result<std::filesystem::path> FakeApp::resource_dir_impl() const {
  if (!resource_dir_path) return make_error("no resource directory");
  return *resource_dir_path;
}

Result<std::filesystem::path> FakeApp::executable_path_impl() const {
  if (!executable_path_value) return make_error("no executable path");
  return *executable_path_value;
}

void FakeApp::emit_impl(Window& window, const std::string& event, const Json& payload) {
  m_emitted.push_back({window.label(), event, payload});
}

CommandOutcome FakeApp::page_call(std::string_view label, const std::string& command, Json args) {
  return page_call_text(label, command, args.dump());
}

CommandOutcome FakeApp::page_call_text(std::string_view label, const std::string& command,
                                       std::string_view args_text) {
  FakeWindow* w = fake_window(label);
  if (!w) return CommandOutcome::reject("no such window");
  // Shared with the callback rather than captured by reference, because a late answer may arrive
  // after this function has given up and returned.
  auto out = std::make_shared<std::optional<CommandOutcome>>();
  invoke_from_page(w->label(), w->page_secret(), command, args_text,
                   [out](const CommandOutcome& o) { *out = o; });
  // A plug-in working off the main thread answers through the main loop.
  while (!*out) {
    std::unique_lock lock(m_queue_mutex);
    // The 60 s apply to each wait, not to the whole call: any posted task ends the wait, and if
    // running it brings no answer, a fresh wait begins.
    if (!m_queue_cv.wait_for(lock, std::chrono::seconds(60), [&] { return !m_queue.empty(); }))
      return CommandOutcome::reject("no answer within 60 s");
    // pump locks the same non-recursive mutex, so it must be free here.
    lock.unlock();
    pump();
  }
  return **out;
}

// Sends the caller's guess, empty by default, in place of the window's secret; label, command and
// arguments are passed as for a real page call.
CommandOutcome FakeApp::frame_call(std::string_view label, const std::string& command, Json args,
                                   const std::string& guessed_secret) {
  FakeWindow* w = fake_window(label);
  if (!w) return CommandOutcome::reject("no such window");
  std::optional<CommandOutcome> out;
  // Were a frame to reach the message handler, it would still lack the page's secret.
  invoke_from_page(w->label(), guessed_secret, command, args.dump(),
                   [&](const CommandOutcome& o) { out = o; });
  return *out;
}

void FakeApp::user_close(std::string_view label) {
  Window* w = get_window(label);
  if (!w) return;
  WindowEvent event(WindowEvent::Kind::kCloseRequested);
  deliver_window_event(*w, event);
  // Read after delivery, since handlers decide through this event object whether the window
  // survives.
  if (!event.close_prevented()) window_destroyed(label);
}

void FakeApp::destroy(std::string_view label) { window_destroyed(label); }

}  // namespace tovi::platform::fake
