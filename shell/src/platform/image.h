#pragma once
// PNG encoding of 8-bit RGBA pixels into memory.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/result.h"

namespace tovi::platform {

// A view of RGBA rows: `stride` bytes from one row's start to the next.
struct RgbaView {
  const std::uint8_t* pixels = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
};

class PngEncoder {
 public:
  virtual ~PngEncoder() = default;
  // The PNG file's bytes, or the encoder's error text.
  Result<std::string> encode(const RgbaView& image) { return encode_impl(image); }

 protected:
  virtual Result<std::string> encode_impl(const RgbaView& image) = 0;
};

// The backend's encoder (linux/png_libpng.cpp), tuned for speed: a whole
// monitor's frame is encoded on every capture.
std::unique_ptr<PngEncoder> make_png_encoder();

}  // namespace tovi::platform
