// Monitors through XRandR, pixels through XGetImage of the root window. Each
// call opens its own display connection, so the hotkey's worker thread never
// shares one with the main loop.

#include <cstring>
#include <memory>

#include "platform/screen.h"

// Xlib last: its macros (Status, None, Bool) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

namespace tovi::platform {
namespace {

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// XDestroyImage frees the pixel data together with the structure, so pointers into the data end
// with the image.
struct ImageDestroyer {
  void operator()(XImage* i) const { XDestroyImage(i); }
};

Result<DisplayPtr> open_display() {
  DisplayPtr display(XOpenDisplay(nullptr));
  if (!display) return make_error("cannot open the X display");
  return display;
}

// The shift that brings a channel mask's top bit to bit 7.
int shift_of(unsigned long mask) {
  // For the mask 0xff0000 the top bit is 23 and the shift 16. For a five-bit mask 0x1f it is 4 and
  // the shift -3, which means a shift to the left.
  int high = 0;
  for (int b = 0; b < 64; ++b)
    if (mask & (1ul << b)) high = b;
  return high - 7;
}

// Isolates one channel and scales it to eight bits. Wider channels lose their low bits, and
// narrower ones get zeros there: a five-bit 31 becomes 31 << 3 = 248, not 255.
std::uint8_t channel(unsigned long pixel, unsigned long mask, int shift) {
  unsigned long v = pixel & mask;
  return static_cast<std::uint8_t>(shift >= 0 ? v >> shift : v << -shift);
}

class X11Screen final : public ScreenCapture {
 protected:
  Result<std::vector<MonitorInfo>> monitors_impl() override {
    auto display = open_display();
    if (!display) return Error{display.error()};
    Display* d = display.value().get();
    int count = 0;
    // True asks for active monitors only. The list belongs to the caller and is freed below, after
    // the names and sizes have been copied out.
    XRRMonitorInfo* list = XRRGetMonitors(d, DefaultRootWindow(d), True, &count);
    // A null list with a count of 0 is not an error and gives an empty result. Xlib marks a
    // failure with a negative count.
    if (!list && count < 0) return make_error("XRRGetMonitors failed");
    std::vector<MonitorInfo> out;
    for (int i = 0; i < count; ++i) {
      MonitorInfo m;
      // The name is an atom, a number that the server must translate. An atom of 0 has no text, so
      // the monitor keeps its default name.
      char* name = list[i].name ? XGetAtomName(d, list[i].name) : nullptr;
      if (name) {
        m.name = name;
        XFree(name);
      }
      m.x = list[i].x;
      m.y = list[i].y;
      // A negative size would wrap to a huge unsigned value, so it becomes 0, which capture_impl
      // refuses.
      m.width = static_cast<std::uint32_t>(list[i].width > 0 ? list[i].width : 0);
      m.height = static_cast<std::uint32_t>(list[i].height > 0 ? list[i].height : 0);
      out.push_back(std::move(m));
    }
    if (list) XRRFreeMonitors(list);
    return out;
  }

  Result<RgbaImage> capture_impl(const MonitorInfo& monitor) override {
    // Tests whether the coordinates are present, not whether they are zero: a monitor at 0, 0 is
    // accepted.
    if (!monitor.x || !monitor.y) return make_error("monitor position unknown");
    if (monitor.width == 0 || monitor.height == 0) return make_error("monitor has no area");
    auto display = open_display();
    if (!display) return Error{display.error()};
    Display* d = display.value().get();
    // Declared after display, so the image is destroyed before the connection closes.
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(d, DefaultRootWindow(d), *monitor.x, *monitor.y, monitor.width, monitor.height,
                  AllPlanes, ZPixmap));
    if (!image) return make_error("XGetImage failed");
    RgbaImage out;
    out.width = static_cast<std::uint32_t>(image->width);
    out.height = static_cast<std::uint32_t>(image->height);
    // Widened to size_t before multiplying, so a large frame cannot overflow 32 bits. A 1920 by
    // 1080 frame takes 8294400 bytes.
    out.pixels.resize(std::size_t(out.width) * out.height * 4);
    const unsigned long rm = image->red_mask, gm = image->green_mask, bm = image->blue_mask;
    std::uint8_t* dst = out.pixels.data();
    // All of these must hold before the bytes are read directly. Any other depth, byte order or
    // mask goes through the slower branch.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst && rm == 0xff0000 &&
        gm == 0x00ff00 && bm == 0x0000ff) {
      // The usual layout: B, G, R, x in memory.
      for (std::uint32_t y = 0; y < out.height; ++y) {
        // Rows are found through bytes_per_line, since the server may pad them beyond width * 4.
        const auto* row = reinterpret_cast<const std::uint8_t*>(image->data) +
                          std::size_t(y) * image->bytes_per_line;
        for (std::uint32_t x = 0; x < out.width; ++x, row += 4, dst += 4) {
          dst[0] = row[2];
          dst[1] = row[1];
          dst[2] = row[0];
          // The fourth source byte carries no alpha, so each pixel is made opaque.
          dst[3] = 255;
        }
      }
    } else {
      const int rs = shift_of(rm), gs = shift_of(gm), bs = shift_of(bm);
      for (std::uint32_t y = 0; y < out.height; ++y) {
        for (std::uint32_t x = 0; x < out.width; ++x, dst += 4) {
          // XGetPixel takes care of the pixel size and byte order at the price of a call per
          // pixel, and leaves only the masks to apply here.
          unsigned long p = XGetPixel(image.get(), static_cast<int>(x), static_cast<int>(y));
          dst[0] = channel(p, rm, rs);
          dst[1] = channel(p, gm, gs);
          dst[2] = channel(p, bm, bs);
          dst[3] = 255;
        }
      }
    }
    return out;
  }
};

}  // namespace

std::unique_ptr<ScreenCapture> make_screen_capture() { return std::make_unique<X11Screen>(); }

}  // namespace tovi::platform
