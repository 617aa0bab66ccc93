#pragma once
// A window with its web view, addressed by label.

#include <cstdint>
#include <string>

#include "platform/result.h"

namespace tovi::platform {

class App;

struct WindowConfig {
  std::string label;
  std::string url;  // absolute; the embedded pages live under tovi://localhost/
  std::string title;
  double width = 800;
  double height = 600;
  double min_width = 0;
  double min_height = 0;
  bool visible = true;
  bool decorated = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  // An auxiliary window (the region picker) does not keep the application
  // running: when only such windows are left, the application exits.
  bool auxiliary = false;
};

// What happened to a window; only a close request can be prevented.
class WindowEvent {
 public:
  enum class Kind { kCloseRequested, kDestroyed, kOther };
  explicit WindowEvent(Kind kind) : m_kind(kind) {}
  Kind kind() const { return m_kind; }
  void prevent_close() { m_close_prevented = true; }
  bool close_prevented() const { return m_close_prevented; }

 private:
  Kind m_kind;
  bool m_close_prevented = false;
};

// Widgets are touched only on the main loop: call these from the main thread
// (App::navigate is the thread-safe way to move a window to another page).
class Window {
 public:
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  virtual ~Window() = default;

  const std::string& label() const { return m_label; }
  bool auxiliary() const { return m_auxiliary; }
  App& app() const { return m_app; }

  Status show() { return show_impl(); }
  Status hide() { return hide_impl(); }
  Status set_focus() { return focus_impl(); }
  // Asks the window to close; a close request goes to the window-event handlers first.
  Status close() { return close_impl(); }
  // Moves and sizes the window to cover this area of the desktop.
  Status cover(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
    return cover_impl(x, y, width, height);
  }
  Status navigate(const std::string& url);
  // The page's URL as the web view reports it (empty before the first load).
  std::string url() const { return url_impl(); }
  bool visible() const { return visible_impl(); }
  // Runs a script in the top frame of the current page.
  void eval(const std::string& script) { eval_impl(script); }

 protected:
  Window(App& app, std::string label, bool auxiliary = false)
      : m_app(app), m_label(std::move(label)), m_auxiliary(auxiliary) {}

  virtual Status show_impl() = 0;
  virtual Status hide_impl() = 0;
  virtual Status focus_impl() = 0;
  virtual Status close_impl() = 0;
  virtual Status cover_impl(std::int32_t x, std::int32_t y, std::uint32_t width,
                            std::uint32_t height) = 0;
  virtual Status navigate_impl(const std::string& url) = 0;
  virtual std::string url_impl() const = 0;
  virtual bool visible_impl() const = 0;
  virtual void eval_impl(const std::string& script) = 0;

 private:
  App& m_app;
  std::string m_label;
  bool m_auxiliary = false;
};

}  // namespace tovi::platform
