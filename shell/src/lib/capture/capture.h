#pragma once
// Region capture: the hotkey handler, open_region_select with its gates, and
// the frame, crop and overlay-switch commands.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "lib/commands/args.h"
#include "platform/app.h"
#include "platform/image.h"
#include "platform/keychain.h"
#include "platform/screen.h"
#include "platform/shortcut.h"

namespace tovi {

inline constexpr const char* kRegionWindow = "region";
inline constexpr const char* kButtonWindow = "tbutton";
inline constexpr const char* kHotkey = "option+shift+t";
inline constexpr const char* kOverlayAccount = "overlay-enabled";
inline constexpr const char* kScreenshotEvent = "screenshot-captured";
// Tells the picker page that a new frame waits for it.
inline constexpr const char* kRegionOpenedEvent = "region-select-opened";
inline constexpr std::chrono::milliseconds kReadinessProbe{200};

// What the capture reaches outside the shell; tests give their own.
struct CaptureEnv {
  platform::ScreenCapture* screen = nullptr;
  platform::PngEncoder* png = nullptr;
  // Whether the bridge accepts a connection within the given time.
  std::function<bool(std::chrono::milliseconds)> bridge_ready;
};

// The backend's screen and encoder, and a probe of 127.0.0.1:7878.
CaptureEnv& default_capture_env();

// The monitors ordered by (x, y) as signed integers, stably; an unreadable
// coordinate counts as 0.
std::vector<platform::MonitorInfo> order_monitors(std::vector<platform::MonitorInfo> monitors);

// A fresh list's leftmost (then topmost) monitor, or "list monitors: {e}" /
// "no monitors available".
Result<platform::MonitorInfo> active_monitor(platform::ScreenCapture& screen);

// Gates, capture into the CaptureSession, then the region window. A blocked run
// logs its reason and succeeds.
Status open_region_select(platform::App& app, CaptureEnv& env);

// Starts one task per press; a release does nothing.
using TaskStarter = std::function<void(std::function<void()>)>;
void handle_hotkey_with(platform::App& app, const platform::ShortcutEvent& event, CaptureEnv& env,
                        const TaskStarter& start);
// The shell's handler: a detached thread per press, the default environment.
void handle_hotkey(platform::App& app, const platform::ShortcutEvent& event);

// The command bodies (arguments already read where a command takes any).
platform::CommandOutcome get_capture_frame(platform::App& app, CaptureEnv& env);
platform::CommandOutcome crop_captured_region(platform::App& app, CaptureEnv& env,
                                              const ScreenRect& rect);
platform::CommandOutcome set_overlay_enabled(platform::App& app, platform::Keychain& keychain,
                                             bool enabled);

}  // namespace tovi
