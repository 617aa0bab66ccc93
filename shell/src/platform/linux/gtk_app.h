/*
 * Declares the two halves of the GTK backend, which depend on each other: the application creates
 * windows, and a window's static signal callbacks report back through its reference to the
 * application. GTK owns the toplevel widgets, so a window object can outlast them, and detach
 * clears its pointers at that point.
 */
#pragma once
// The Linux backend: GTK 3 windows with WebKitGTK 4.1 web views, the embedded
// assets on the tovi:// scheme, the page-to-native bridge by script message
// handler, and an Ayatana AppIndicator tray.

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

#include "platform/app.h"

namespace tovi::platform::linux_backend {

class GtkApp;

class GtkAppWindow final : public Window {
 public:
  GtkAppWindow(GtkApp& app, const WindowConfig& config, WebKitWebContext* context);
  ~GtkAppWindow() override;

  // Null once the widget has been destroyed; callers must check.
  GtkWidget* widget() const { return m_window; }
  // The configured wish at creation, not the present state; visible_impl gives that.
  bool starts_visible() const { return m_start_visible; }
  WebKitWebView* view() const { return m_view; }
  // Disconnects the signal handlers before the widgets go.
  void detach();

 protected:
  Status show_impl() override;
  Status hide_impl() override;
  Status focus_impl() override;
  Status close_impl() override;
  Status cover_impl(std::int32_t x, std::int32_t y, std::uint32_t width,
                    std::uint32_t height) override;
  Status navigate_impl(const std::string& url) override;
  std::string url_impl() const override;
  bool visible_impl() const override;
  void eval_impl(const std::string& script) override;

 private:
  // The static callbacks receive the window as `self`, which holds only while detach has not run.
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_message_with_reply(WebKitUserContentManager*, JSCValue* value,
                                        WebKitScriptMessageReply* reply, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer self);

  // A plain reference: the application must outlive its windows.
  GtkApp& m_gtk_app;
  GtkWidget* m_window = nullptr;
  WebKitWebView* m_view = nullptr;
  // An owned reference, unlike the two widget pointers above.
  WebKitUserContentManager* m_content = nullptr;
  bool m_first_paint_reported = false;
  bool m_start_visible = true;
  std::chrono::steady_clock::time_point m_last_crash{};
  // Grows with each crash and returns to zero after more than 30 seconds without one.
  int m_recent_crashes = 0;
};

class GtkApp final : public App {
 public:
  explicit GtkApp(AppSpec spec);
  ~GtkApp() override;

  // These three let callbacks outside the class reach the App methods they forward to.
  void window_gone(const std::string& label) { window_destroyed(label); }
  void close_requested(Window& window, WindowEvent& event) { deliver_window_event(window, event); }
  void menu_activated(const std::string& id) { deliver_menu_event(id); }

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
  void relaunch_impl() override;

 private:
  static void serve_asset(WebKitURISchemeRequest* request, gpointer self);

  // Created in run_loop_impl, so it is null before the loop is set up.
  WebKitWebContext* m_context = nullptr;
  AppIndicator* m_indicator = nullptr;
  GtkWidget* m_menu = nullptr;
  // Empty until a tray is built; otherwise deleted on destruction and before a relaunch.
  std::filesystem::path m_icon_dir;
  bool m_loop_running = false;
};

}  // namespace tovi::platform::linux_backend
