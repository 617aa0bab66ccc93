#pragma once
// The tray menu handler and the window-event handler.

#include <chrono>
#include <functional>

#include "lib/app_hooks.h"

namespace tovi {

// The graceful bridge stop both handlers run: the shutdown request, then the
// wait of up to 2 s for the port to close. Tests replace them.
struct ShutdownSteps {
  std::function<void()> request_shutdown;
  std::function<void(std::chrono::milliseconds)> wait_for_exit;
};

ShutdownSteps default_shutdown_steps();

inline constexpr std::chrono::milliseconds kShutdownWait{2000};

void handle_tray_menu_with(App& app, const std::string& item_id, const ShutdownSteps& steps);
void handle_window_event_with(Window& window, WindowEvent& event, const ShutdownSteps& steps);

}  // namespace tovi
