#pragma once
// Text helpers for the bridge's output: lossy UTF-8 decoding, Unicode
// white-space trimming, and quoting for log lines.

#include <string>
#include <string_view>

namespace tovi::sidecar {

// Decodes bytes as UTF-8, replacing each maximal ill-formed subpart with one
// U+FFFD (the WHATWG decoder's rule). Valid input comes back unchanged.
std::string decode_utf8_lossy(std::string_view bytes);

// Whether the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view bytes);

// Removes Unicode White_Space characters from the end / both ends (input is UTF-8).
std::string_view trim_end(std::string_view text);
std::string_view trim(std::string_view text);

// A double-quoted form with backslash escapes for quotes, backslashes, line
// breaks, tabs and every other control character.
std::string quoted(std::string_view text);

}  // namespace tovi::sidecar
