#pragma once
// How `run` (lib/run.cpp) wires the shell's handlers into the application.
//
//   setup step        Status setup_step(App&)                  lib/setup/
//   command handler   CommandOutcome dispatch_command(App&, const Invocation&)   lib/commands/
//   window events     void handle_window_event(Window&, WindowEvent&)            lib/shell_events
//   tray menu         void handle_tray_menu(App&, const std::string& item_id)    lib/shell_events
//
// The dispatcher answers CommandOutcome::not_handled() for a name that is none of
// the ten commands; the access check has already run when it is called.

#include <string>

#include "platform/app.h"

namespace tovi {

using platform::App;
using platform::CommandOutcome;
using platform::Invocation;
using platform::Window;
using platform::WindowEvent;

// The setup step; a failure ends the start (exit 101).
Status setup_step(App& app);

// The ten native commands.
CommandOutcome dispatch_command(App& app, const Invocation& call);

// Close request and destruction of any window.
void handle_window_event(Window& window, WindowEvent& event);

// Menu events of the tray ("show", "quit").
void handle_tray_menu(App& app, const std::string& item_id);

// The operating system asked the shell to end: as the tray's Quit.
void handle_quit_request(App& app);

// The handlers `run` registers; tests build apps with their own.
struct AppHooks {
  platform::SetupHandler setup;
  platform::WindowEventHandler window_event;
  platform::CommandHandler commands;
  std::function<void(App&)> quit;
};

// The shell's own handlers: the five functions above.
AppHooks default_hooks();

}  // namespace tovi
