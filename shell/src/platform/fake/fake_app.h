#pragma once
// The in-memory backend: records what the shell did (windows, navigations,
// events, tray, exit codes), lets tests inject failures, and drives the real
// access check and dispatch through page calls.

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"

namespace tovi::platform::fake {

class FakeWindow final : public Window {
 public:
  FakeWindow(App& app, const WindowConfig& config);

  const WindowConfig& config() const { return m_config; }
  const std::vector<std::string>& navigations() const { return m_navigations; }
  const std::vector<std::string>& scripts() const { return m_scripts; }
  int focus_count() const { return m_focus_count; }
  int hide_count() const { return m_hide_count; }
  // The last area the window was asked to cover: x, y, width, height.
  std::optional<std::array<std::int64_t, 4>> covered() const { return m_covered; }
  // The secret of the current page's bridge object (what the top frame holds).
  const std::string& page_secret() const { return m_secret; }

  // Failure injection.
  bool fail_show = false, fail_hide = false, fail_focus = false, fail_navigate = false;

  // The page moved itself (a link, a script): not a navigation by the shell.
  void page_navigated(const std::string& url);
  // A load that starts and never commits (a 204, a download, a refused URL):
  // the current document stays.
  void start_uncommitted_load(const std::string& url);
  // The secret of the page that was current before the last commit.
  const std::string& previous_secret() const { return m_previous_secret; }

 protected:
  Status show_impl() override;
  Status hide_impl() override;
  Status focus_impl() override;
  Status close_impl() override;
  Status cover_impl(std::int32_t x, std::int32_t y, std::uint32_t width,
                    std::uint32_t height) override;
  Status navigate_impl(const std::string& url) override;
  std::string url_impl() const override { return m_url; }
  bool visible_impl() const override { return m_visible; }
  void eval_impl(const std::string& script) override { m_scripts.push_back(script); }

 private:
  void load(const std::string& url);
  WindowConfig m_config;
  std::string m_url;
  std::string m_secret;
  std::string m_previous_secret;
  bool m_visible;
  int m_focus_count = 0;
  int m_hide_count = 0;
  std::optional<std::array<std::int64_t, 4>> m_covered;
  std::vector<std::string> m_navigations;
  std::vector<std::string> m_scripts;
};

struct EmittedEvent {
  std::string window;
  std::string event;
  Json payload;
};

class FakeApp final : public App {
 public:
  explicit FakeApp(AppSpec spec);

  // Runs what a started event loop runs first: creates the windows, runs setup.
  void start() { loop_started(); }
  // Runs the tasks posted to the main loop so far (and those they post).
  void pump();

  FakeWindow* fake_window(std::string_view label) const;
  // Opens a window the configuration does not declare (region, tbutton, ...).
  FakeWindow& open_window(const WindowConfig& config);

  // A call from the top frame of the window's current page.
  CommandOutcome page_call(std::string_view label, const std::string& command,
                           Json args = Json::object());
  // The same with the arguments as the page's JSON text, as the relay sends them.
  CommandOutcome page_call_text(std::string_view label, const std::string& command,
                                std::string_view args_text);
  // A call from a sub-frame of that page: it has no access to the page's secret.
  CommandOutcome frame_call(std::string_view label, const std::string& command,
                            Json args = Json::object(), const std::string& guessed_secret = {});

  // The user closes the window: close request, then destruction unless prevented.
  void user_close(std::string_view label);
  // The window goes away without a close request.
  void destroy(std::string_view label);
  void click_menu(const std::string& item_id) { deliver_menu_event(item_id); }

  const std::vector<int>& exit_requests() const { return m_exit_requests; }
  bool relaunched() const { return m_relaunched; }
  const std::optional<TraySpec>& tray() const { return m_tray; }
  const std::vector<EmittedEvent>& emitted() const { return m_emitted; }

  // Failure injection and paths.
  std::optional<std::string> fail_tray;
  std::optional<std::string> fail_data_home;
  std::filesystem::path data_home = "/tmp/tovi-fake/data";
  std::optional<std::filesystem::path> resource_dir_path;
  std::optional<std::filesystem::path> executable_path_value;

 protected:
  Status create_window_impl(const WindowConfig& config) override;
  int run_loop_impl() override;
  void request_exit_impl(int code) override;
  void post_to_main_impl(std::function<void()> task) override;
  Status build_tray_impl(const TraySpec& spec) override;
  Result<std::filesystem::path> data_home_impl() const override;
  Result<std::filesystem::path> resource_dir_impl() const override;
  Result<std::filesystem::path> executable_path_impl() const override;
  void emit_impl(Window& window, const std::string& event, const Json& payload) override;
  void relaunch_impl() override { m_relaunched = true; }

 private:
  friend class FakeWindow;
  std::mutex m_queue_mutex;
  std::condition_variable m_queue_cv;
  std::deque<std::function<void()>> m_queue;
  bool m_quit = false;
  std::vector<int> m_exit_requests;
  bool m_relaunched = false;
  std::optional<TraySpec> m_tray;
  std::vector<EmittedEvent> m_emitted;
};

}  // namespace tovi::platform::fake
