#pragma once
// The plug-ins the shell registers, and the framework's own command groups.

#include <functional>
#include <memory>
#include <vector>

#include "lib/updater/updater.h"
#include "platform/app.h"
#include "platform/shortcut.h"

namespace tovi::plugins {

// Framework commands: "event", "app", "window" (the parts the pages use).
std::vector<std::unique_ptr<platform::Plugin>> core_plugins();

// Registered by run, in this order.
std::unique_ptr<platform::Plugin> shell_plugin();  // sidecar processes, the "_blank" link script
// The update channel over the backend's HTTPS client (lib/updater/plugin.h).
std::unique_ptr<platform::Plugin> updater_plugin(updater::UpdaterConfig config);
std::unique_ptr<platform::Plugin> process_plugin();  // exit and restart
// Owns the shortcut facility, registered in the managed state for the overlay
// switch, with one handler for the events of every shortcut; none at start.
using HotkeyHandler = std::function<void(platform::App&, const platform::ShortcutEvent&)>;
using ShortcutsFactory = std::function<std::unique_ptr<platform::GlobalShortcuts>()>;
std::unique_ptr<platform::Plugin> global_shortcut_plugin(
    HotkeyHandler handler, ShortcutsFactory factory = platform::make_global_shortcuts);

// plugin:log|log; writes through the shell's log (lib/log).
std::unique_ptr<platform::Plugin> log_plugin();

// The script added to every page by the shell plug-in: a click on a link with
// target "_blank" and an http, https, mailto or tel address is handed to
// plugin:shell|open (which no page is granted) and its default action is cancelled.
extern const char* const kBlankLinkScript;

}  // namespace tovi::plugins
