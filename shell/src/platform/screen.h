#pragma once
// Screen capture: the monitors with their origins, and one monitor's whole
// area as RGBA pixels. Listing and capturing may run on any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tovi::platform {

// 4 bytes a pixel (red, green, blue, alpha), rows top to bottom, 4 * width bytes a row.
struct RgbaImage {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// One monitor as the facility lists it. Either coordinate may be unreadable on
// its own; the size is what a capture of it delivers.
struct MonitorInfo {
  std::string name;
  std::optional<std::int32_t> x;
  std::optional<std::int32_t> y;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class ScreenCapture {
 public:
  virtual ~ScreenCapture() = default;
  // The monitors (possibly none), or the facility's error text.
  Result<std::vector<MonitorInfo>> monitors() { return monitors_impl(); }
  Result<RgbaImage> capture(const MonitorInfo& monitor) { return capture_impl(monitor); }

 protected:
  virtual Result<std::vector<MonitorInfo>> monitors_impl() = 0;
  virtual Result<RgbaImage> capture_impl(const MonitorInfo& monitor) = 0;
};

// The backend's facility (linux/screen_x11.cpp).
std::unique_ptr<ScreenCapture> make_screen_capture();

}  // namespace tovi::platform
