/*
 * Decodes, checks and trims UTF-8 text that comes from other processes and may be malformed.
 * Everything rests on scan, which measures one sequence at a position or reports how many bad
 * bytes to skip. The decoder turns each bad stretch into one replacement character, the validator
 * stops at the first, and the trimming functions use code_point to test for Unicode white space at
 * either end.
 */
#include "lib/sidecar/text.h"

#include <cstdint>
#include <cstdio>

#include "lib/log/log.h"

namespace tovi::sidecar {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid sequence at `i`, or 0 with `bad` set to the length of the
// maximal ill-formed subpart (at least 1).
std::size_t scan(std::string_view s, std::size_t i, std::size_t& bad) {
  const auto b0 = static_cast<std::uint8_t>(s[i]);
  bad = 1;
  if (b0 < 0x80) return 1;
  std::size_t need;
  // These bounds apply to the second byte and are narrowed for some lead bytes: after E0 they shut
  // out overlong forms, after ED surrogates, after F0 overlong forms again, and after F4 values
  // above U+10FFFF.
  std::uint8_t lower = 0x80, upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k <= need; ++k) {
    if (i + k >= s.size()) {
      bad = k;
      return 0;
    }
    const auto b = static_cast<std::uint8_t>(s[i + k]);
    if (b < lower || b > upper) {
      // The k bytes before the offending one form the bad part, and that one is scanned afresh:
      // for E2 82 41, bad is 2 and the "A" survives.
      bad = k;
      return 0;
    }
    lower = 0x80;
    upper = 0xBF;
  }
  return need + 1;
}

std::uint32_t code_point(std::string_view s, std::size_t i, std::size_t len) {
  auto b = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i + k]));
  };
  // The length must come from a successful scan, since the bytes are combined here without any
  // check.
  switch (len) {
    case 1:
      return b(0);
    case 2:
      return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    case 3:
      return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    default:
      return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
  }
}

bool is_white_space(std::uint32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

// Length of the last character of a non-empty UTF-8 text.
std::size_t last_char_len(std::string_view s) {
  // Steps back over continuation bytes, at most to the fourth byte from the end. For "a" followed
  // by C3 A9, k becomes 2 and scan confirms a two-byte character.
  std::size_t k = 1;
  while (k < s.size() && k < 4 && (static_cast<std::uint8_t>(s[s.size() - k]) & 0xC0) == 0x80) ++k;
  std::size_t bad;
  if (scan(s, s.size() - k, bad) == k) return k;
  return 1;
}

}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t bad;
    std::size_t len = scan(bytes, i, bad);
    if (len > 0) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out.append(kReplacement);
      // The skip is at least 1, so the loop advances even on garbage.
      i += bad;
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t bad;
    std::size_t len = scan(bytes, i, bad);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty()) {
    std::size_t k = last_char_len(text);
    if (!is_white_space(code_point(text, text.size() - k, k))) break;
    text.remove_suffix(k);
  }
  return text;
}

std::string_view trim(std::string_view text) {
  text = trim_end(text);
  while (!text.empty()) {
    std::size_t bad;
    std::size_t len = scan(text, 0, bad);
    // An ill-formed start is not white space, so trimming stops there and keeps the bytes.
    if (len == 0 || !is_white_space(code_point(text, 0, len))) break;
    text.remove_prefix(len);
  }
  return text;
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Control characters are escaped after this loop, so nothing that escape_control adds gets a
    // second backslash here.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return '"' + log::escape_control(out) + '"';
}

}  // namespace tovi::sidecar
