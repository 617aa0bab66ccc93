/*
 * Turns tray-menu clicks and window events into showing, hiding or quitting, and ends the bridge
 * along the way. The handlers take their stop steps as a parameter, and the plain versions pass in
 * default_shutdown_steps. A quit, or a close that is not turned into a hide, first asks the bridge
 * to stop and waits for it. A destroyed window then kills whatever child SidecarHandle still
 * holds. The first stage works through the port, the second through the managed slot.
 */
#include "lib/shell_events.h"

#include "lib/sidecar/shutdown.h"
#include "lib/state/managed.h"

namespace tovi {

namespace {

void stop_bridge_gracefully(const ShutdownSteps& steps) {
  if (steps.request_shutdown) steps.request_shutdown();
  if (steps.wait_for_exit) steps.wait_for_exit(kShutdownWait);
}

bool overlay_on(App& app) {
  auto overlay = app.state().try_get<OverlayState>();
  return overlay && overlay->enabled.load();
}

void kill_bridge_child(App& app) {
  auto handle = app.state().try_get<SidecarHandle>();
  if (!handle) return;
  auto slot = handle->child.lock();
  // A holder failed inside the slot: its content is unreliable, leave it running.
  if (slot.poisoned()) return;
  // Moving out leaves the slot null, so a later destroyed event finds no child to kill.
  std::unique_ptr<platform::SidecarChild> child = std::move(*slot);
  if (child) (void)child->kill();
}

}  // namespace

ShutdownSteps default_shutdown_steps() {
  // Lambdas are needed here: a std::function built from the functions themselves would lose their
  // default address and clock.
  return {[] { graceful_shutdown_sidecar(); },
          [](std::chrono::milliseconds limit) { wait_for_sidecar_exit(limit); }};
}

void handle_tray_menu_with(App& app, const std::string& item_id, const ShutdownSteps& steps) {
  if (item_id == "show") {
    Window* main = app.get_window("main");
    if (!main) return;
    (void)main->show();
    (void)main->set_focus();
  } else if (item_id == "quit") {
    stop_bridge_gracefully(steps);
    app.exit(0);
  }
}

void handle_window_event_with(Window& window, WindowEvent& event, const ShutdownSteps& steps) {
  switch (event.kind()) {
    case WindowEvent::Kind::kCloseRequested:
      if (window.label() == "main" && overlay_on(window.app())) {
        (void)window.hide();
        // Hiding alone does not stop the close; if it went on, the kDestroyed case would kill the
        // bridge child.
        event.prevent_close();
        return;
      }
      // Closing the region picker cancels a selection; it must not stop the bridge.
      if (window.label() == "region") {
        (void)window.hide();
        event.prevent_close();
        return;
      }
      stop_bridge_gracefully(steps);
      return;
    case WindowEvent::Kind::kDestroyed:
      kill_bridge_child(window.app());
      return;
    case WindowEvent::Kind::kOther:
      return;
  }
}

void handle_tray_menu(App& app, const std::string& item_id) {
  handle_tray_menu_with(app, item_id, default_shutdown_steps());
}

void handle_quit_request(App& app) { handle_tray_menu(app, "quit"); }

void handle_window_event(Window& window, WindowEvent& event) {
  handle_window_event_with(window, event, default_shutdown_steps());
}

}  // namespace tovi
