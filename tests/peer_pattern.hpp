// The name pattern and its template in the syntax of other engines (RE2,
// PCRE2), with the letter and white-space classes spelt out, so that a peer
// matches exactly what platform::Regex does: the letters of Unicode 8.0.0
// and the five white-space characters, whatever Unicode tables the peer has.
#pragma once

#include <cstdio>
#include <string>

#include "platform/letters.hpp"

namespace peer {

inline constexpr const char* kNamePattern =
    R"rx((?P<forenames>\pL+\.?(?:\s+\pL+\.?)*)\s+(?P<surname>\pL+))rx";
inline constexpr const char* kTemplate = "${surname}, ${forenames}";

// "[\x{41}-\x{5A}\x{61}-\x{7A}...]": every letter range as hex code points.
inline std::string letterClass() {
  std::string out = "[";
  char buf[40];
  for (const auto& r : platform::letterRanges()) {
    if (r.first == r.last) {
      std::snprintf(buf, sizeof buf, "\\x{%X}", static_cast<unsigned>(r.first));
    } else {
      std::snprintf(buf, sizeof buf, "\\x{%X}-\\x{%X}",
                    static_cast<unsigned>(r.first),
                    static_cast<unsigned>(r.last));
    }
    out += buf;
  }
  return out + "]";
}

// kNamePattern with \pL and \s replaced by explicit classes.
inline std::string spelledOutNamePattern() {
  const std::string letter = letterClass();
  const std::string space = "[\\t\\n\\f\\r ]";
  std::string out;
  for (const char* p = kNamePattern; *p != '\0'; ++p) {
    if (p[0] == '\\' && p[1] == 'p' && p[2] == 'L') {
      out += letter;
      p += 2;
    } else if (p[0] == '\\' && p[1] == 's') {
      out += space;
      p += 1;
    } else {
      out += *p;
    }
  }
  return out;
}

}  // namespace peer
