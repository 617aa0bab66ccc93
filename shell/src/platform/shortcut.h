#pragma once
// Global shortcuts: register and unregister an accelerator text such as
// "option+shift+t"; every press and release of a registered one reaches the
// one handler. Call from the main thread; the handler runs there too.

#include <functional>
#include <memory>
#include <string>

#include "platform/result.h"

namespace tovi::platform {

struct ShortcutEvent {
  enum class State { kPressed, kReleased };
  std::string accelerator;
  State state = State::kPressed;
};

using ShortcutHandler = std::function<void(const ShortcutEvent&)>;

class GlobalShortcuts {
 public:
  virtual ~GlobalShortcuts() = default;
  void set_handler(ShortcutHandler handler) { m_handler = std::move(handler); }
  // Fails when the text cannot be read, the shortcut is taken or already registered.
  Status register_shortcut(const std::string& accelerator) { return register_impl(accelerator); }
  // Fails when it is not registered.
  Status unregister_shortcut(const std::string& accelerator) {
    return unregister_impl(accelerator);
  }
  bool is_registered(const std::string& accelerator) const {
    return is_registered_impl(accelerator);
  }

 protected:
  void deliver(const ShortcutEvent& event) {
    if (m_handler) m_handler(event);
  }
  virtual Status register_impl(const std::string& accelerator) = 0;
  virtual Status unregister_impl(const std::string& accelerator) = 0;
  virtual bool is_registered_impl(const std::string& accelerator) const = 0;

 private:
  ShortcutHandler m_handler;
};

// The backend's facility (linux/shortcut_keybinder.cpp).
std::unique_ptr<GlobalShortcuts> make_global_shortcuts();

}  // namespace tovi::platform
