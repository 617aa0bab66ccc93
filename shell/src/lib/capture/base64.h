#pragma once
// Base64 with the standard alphabet, padded with "=", no line breaks.

#include <string>
#include <string_view>

namespace tovi {

std::string base64_encode(std::string_view bytes);

// "data:image/png;base64," followed by the Base64 text of `png`.
std::string png_data_url(std::string_view png);

}  // namespace tovi
