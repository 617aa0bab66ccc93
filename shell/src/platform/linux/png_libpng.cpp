// PNG through libpng, into memory. The level favours speed over size: a whole
// monitor's frame is encoded on every capture and travels to the picker whole.

#include <png.h>

#include <csetjmp>
#include <memory>
#include <vector>

#include "platform/image.h"

namespace tovi::platform {
namespace {

// libpng hands over its output in pieces, and the io pointer set by png_set_write_fn is the string
// that collects them.
void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Nothing is buffered outside the string, so there is nothing to flush. The function is given so
// that libpng does not use its own, which expects a FILE.
void flush(png_structp) {}

void on_error(png_structp png, png_const_charp message) {
  auto* text = static_cast<std::string*>(png_get_error_ptr(png));
  *text = message ? message : "png error";
  // libpng does not allow an error handler to return. The jump lands at the setjmp in encode_impl,
  // after the message has been saved.
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

class LibPngEncoder final : public PngEncoder {
 protected:
  Result<std::string> encode_impl(const RgbaView& image) override {
    if (image.width == 0 || image.height == 0) return make_error("image has no pixels");
    // Each pixel takes four bytes, so a row 100 pixels wide needs a stride of at least 400. A
    // shorter one would make rows overlap and the last read run past the image.
    if (image.stride < std::size_t(image.width) * 4) return make_error("row stride too short");
    std::string error;
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, on_error, on_warning);
    if (!png) return make_error("cannot create the PNG writer");
    png_infop info = png_create_info_struct(png);
    if (!info) {
      png_destroy_write_struct(&png, nullptr);
      return make_error("cannot create the PNG header");
    }
    // Built before the jump point: nothing with a destructor lives past it.
    std::vector<png_bytep> rows(image.height);
    // Only pointers are stored, so the pixels are not copied. Stepping by stride skips any padding
    // at the end of a row. The cast is there for libpng's signature, as writing only reads the
    // rows.
    for (std::uint32_t y = 0; y < image.height; ++y)
      rows[y] = const_cast<png_bytep>(image.pixels + std::size_t(y) * image.stride);
    // setjmp returns 0 at first and the encoding goes on below. After an error it returns again
    // with 1, and this branch frees both structs.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return make_error(error.empty() ? "png encoding failed" : error);
    }
    png_set_write_fn(png, &out, append, flush);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    // One fixed filter spares libpng from trying several on each row. Sub stores each byte as its
    // difference from the same channel of the pixel to the left.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
  }
};

}  // namespace

std::unique_ptr<PngEncoder> make_png_encoder() { return std::make_unique<LibPngEncoder>(); }

}  // namespace tovi::platform
