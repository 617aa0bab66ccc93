/*
 * Cuts a rectangle out of a four-byte-per-pixel frame and encodes it as PNG. clamp_cut fits the
 * rectangle to the frame's stated size; crop_and_encode checks the result against the size limits
 * and the real buffer, then copies it row by row into a packed buffer for the encoder.
 */
#include "lib/capture/overlay.h"

#include <algorithm>
#include <cstring>

namespace tovi {

Cut clamp_cut(const ScreenRect& rect, std::uint32_t fw, std::uint32_t fh) {
  auto limit = [](std::int32_t v, std::uint32_t hi) -> std::uint32_t {
    // Negative values must be caught before the cast, which would turn them into huge unsigned
    // ones.
    if (v < 0) return 0;
    return std::min(static_cast<std::uint32_t>(v), hi);
  };
  Cut c;
  c.left = limit(rect.x, fw);
  c.top = limit(rect.y, fh);
  // left is at most fw, so the subtraction cannot wrap. With fw 1920, x 1900 and w 100, the width
  // becomes 20.
  c.width = std::min(rect.w, fw - c.left);
  c.height = std::min(rect.h, fh - c.top);
  return c;
}

Result<std::string> crop_and_encode(const std::vector<std::uint8_t>& image, const ScreenRect& rect,
                                    std::uint32_t fw, std::uint32_t fh,
                                    platform::PngEncoder& encoder) {
  Cut c = clamp_cut(rect, fw, fh);
  const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
  if (c.width < kMinCutSide || c.height < kMinCutSide) return make_error("rect too small: " + size);
  // Refused before anything is allocated for the copy.
  if (c.width > kMaxCutSide || c.height > kMaxCutSide ||
      std::uint64_t(c.width) * c.height * 4 > kMaxCutBytes)
    return make_error("rect too large: " + size);
  // The buffer's own rows bound the copy once more.
  const std::size_t stride = std::size_t(fw) * 4;
  // The stride is 0 for a frame of width 0, so the division needs the guard.
  const std::size_t rows = stride ? image.size() / stride : 0;
  // Capping top at rows keeps rows - top from wrapping. If the buffer holds 60 rows, a cut from
  // row 50 with height 40 shrinks to 10.
  const std::uint32_t top = static_cast<std::uint32_t>(std::min<std::size_t>(c.top, rows));
  const std::uint32_t height =
      static_cast<std::uint32_t>(std::min<std::size_t>(c.height, rows - top));
  if (height < kMinCutSide) return make_error("rect too small: " + std::to_string(c.width) + "x" +
                                              std::to_string(height));
  std::vector<std::uint8_t> cut(std::size_t(c.width) * height * 4);
  const std::size_t row_bytes = std::size_t(c.width) * 4;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Source rows are a full frame width apart, rows of the cut only row_bytes; the same row_bytes
    // is therefore the stride given to the encoder.
    std::memcpy(cut.data() + std::size_t(y) * row_bytes,
                image.data() + (std::size_t(top) + y) * stride + std::size_t(c.left) * 4, row_bytes);
  }
  auto png = encoder.encode({cut.data(), c.width, height, row_bytes});
  if (!png) return Error{png.error()};
  return std::move(png).value();
}

}  // namespace tovi
