/*
 * Runs the commands behind the region picker and the overlay switch. get_capture_frame and
 * crop_captured_region share the session's frame under its lock: the first leaves it in place and
 * can be repeated, the second takes it out, so one capture serves one crop. Where no frame is
 * available, the first answers null and the second rejects with a reason.
 */
#include "lib/capture/base64.h"
#include "lib/capture/capture.h"
#include "lib/capture/overlay.h"
#include "lib/commands/args.h"
#include "lib/commands/update_prefs.h"
#include "lib/state/managed.h"

namespace tovi {

using platform::CommandOutcome;
using platform::Json;

CommandOutcome get_capture_frame(platform::App& app, CaptureEnv& env) {
  auto session = app.state().try_get<CaptureSession>();
  if (!session) return CommandOutcome::resolve(nullptr);
  // Held through the encoding: a capture that wants to store waits for the answer.
  auto slot = session->frame.lock();
  if (slot.poisoned() || !slot->has_value()) return CommandOutcome::resolve(nullptr);
  const CapturedFrame& frame = **slot;
  // The last value is the row stride: four bytes per pixel, with no gap between rows.
  auto png = env.png->encode(
      {frame.image.data(), frame.width, frame.height, std::size_t(frame.width) * 4});
  if (!png) return CommandOutcome::resolve(nullptr);
  Json view = Json::object();
  view["dataUrl"] = png_data_url(png.value());
  view["width"] = frame.width;
  view["height"] = frame.height;
  return CommandOutcome::resolve(std::move(view));
}

CommandOutcome crop_captured_region(platform::App& app, CaptureEnv& env, const ScreenRect& rect) {
  auto session = app.state().try_get<CaptureSession>();
  if (!session) return CommandOutcome::reject("no capture session");
  // The frame is moved out inside the block so that the lock is released before the slow encoding,
  // and a new capture can be stored meanwhile.
  CapturedFrame frame;
  {
    auto slot = session->frame.lock();
    if (slot.poisoned()) return CommandOutcome::reject("session poisoned");
    if (!slot->has_value()) return CommandOutcome::reject("no captured frame");
    frame = std::move(**slot);
    // Moving the content leaves the optional engaged; without the reset, the next call would find
    // an emptied frame instead of none.
    slot->reset();
  }
  // The session is already empty here, so after an error such as a too small rectangle a second
  // try needs a new capture.
  auto png = crop_and_encode(frame.image, rect, frame.width, frame.height, *env.png);
  if (!png) return CommandOutcome::reject(png.error());
  Json payload = Json::object();
  payload["dataUrl"] = png_data_url(png.value());
  payload["name"] = "screenshot.png";
  app.emit(kScreenshotEvent, payload);
  if (platform::Window* region = app.get_window(kRegionWindow)) (void)region->hide();
  return CommandOutcome::resolve(nullptr);
}

CommandOutcome set_overlay_enabled(platform::App& app, platform::Keychain& keychain, bool enabled) {
  // The account is fixed and non-empty, so the entry can always be opened.
  auto written = keychain.set(kKeychainService, kOverlayAccount, enabled ? "true" : "false");
  // The stored setting comes first: if the write fails, the running state, the button and the
  // shortcut all stay as they were.
  if (written.kind != platform::KeychainWrite::Kind::Ok) return CommandOutcome::reject(written.error);
  // State, button window and shortcuts are each optional; one that is absent is skipped and the
  // command still resolves.
  if (auto overlay = app.state().try_get<OverlayState>()) overlay->enabled.store(enabled);
  if (platform::Window* button = app.get_window(kButtonWindow))
    (void)(enabled ? button->show() : button->hide());
  if (auto shortcuts = app.state().try_get<platform::GlobalShortcuts>()) {
    (void)(enabled ? shortcuts->register_shortcut(kHotkey) : shortcuts->unregister_shortcut(kHotkey));
  }
  return CommandOutcome::resolve(nullptr);
}

}  // namespace tovi
