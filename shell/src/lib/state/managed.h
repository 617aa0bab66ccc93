#pragma once
// The three values the shell keeps in the managed-state registry for its whole run.
// Slot locks are held for one replace, read or take only: never across a
// platform call, a sleep, or while another lock of the shell is held.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "lib/state/mutex.h"
#include "platform/sidecar.h"

namespace tovi {

// The overlay switch; every reader takes an absent OverlayState as off.
struct OverlayState {
  explicit OverlayState(bool on = false) : enabled(on) {}
  std::atomic<bool> enabled;
};

// One capture of one whole monitor: RGBA, rows top to bottom, 4 * width bytes a row.
struct CapturedFrame {
  std::vector<std::uint8_t> image;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The last full-monitor capture, at most one.
struct CaptureSession {
  Mutex<std::optional<CapturedFrame>> frame;
};

// The running bridge child. Releasing a handle closes its stdin and does not
// stop the process; only the window-destroyed handler kills through this slot.
struct SidecarHandle {
  SidecarHandle() = default;
  explicit SidecarHandle(std::unique_ptr<platform::SidecarChild> c) : child(std::move(c)) {}
  Mutex<std::unique_ptr<platform::SidecarChild>> child;
};

}  // namespace tovi
