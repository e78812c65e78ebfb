// Bytes shown for a test failure: printable ASCII as it is, all else as \xNN.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

inline std::string escaped(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}
