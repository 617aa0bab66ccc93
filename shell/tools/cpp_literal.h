#pragma once
// A C++ string literal for arbitrary bytes: quotes and backslashes escaped, every
// byte outside printable ASCII written as an octal escape, so generated sources
// are plain ASCII whatever the input holds.

#include <cstdio>
#include <string>

inline std::string cpp_string_literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}
