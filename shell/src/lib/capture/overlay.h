#pragma once
// Cutting a rectangle out of a captured frame and encoding it as PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "lib/commands/args.h"
#include "platform/image.h"
#include "platform/result.h"

namespace tovi {

// The largest cut: a side of 16,384 pixels, 64 MiB of RGBA pixels.
inline constexpr std::uint64_t kMaxCutSide = 16384;
inline constexpr std::uint64_t kMaxCutBytes = 64ull * 1024 * 1024;
inline constexpr std::uint32_t kMinCutSide = 8;

// The cut that `rect` makes on a frame of fw x fh pixels: the near edges are
// moved onto the frame without shortening, only the far edges shorten.
struct Cut {
  std::uint32_t left = 0, top = 0, width = 0, height = 0;
};
Cut clamp_cut(const ScreenRect& rect, std::uint32_t fw, std::uint32_t fh);

// The PNG bytes of the cut, or "rect too small: {cw}x{ch}", "rect too large: {cw}x{ch}"
// or the encoder's error text.
Result<std::string> crop_and_encode(const std::vector<std::uint8_t>& image, const ScreenRect& rect,
                                    std::uint32_t fw, std::uint32_t fh,
                                    platform::PngEncoder& encoder);

}  // namespace tovi
