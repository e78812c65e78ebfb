// Any bytes as a text for the name pattern and its template: platform::Regex
// must rewrite it exactly as RE2 does, given the same pattern with its
// letter and white-space classes spelt out. Both read the text as UTF-8 and
// neither class holds U+FFFD or a byte of an ill-formed sequence, so an
// ill-formed byte ends a word in both. A difference aborts, and libFuzzer
// keeps the input.
#include <re2/re2.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/regex.hpp"
#include "tests/peer_pattern.hpp"

namespace {

// Prints `s` as a C++ string literal, ready to paste into a test.
void printLiteral(const char* label, std::string_view s) {
  std::fprintf(stderr, "%s \"", label);
  bool afterHex = false;
  for (const unsigned char c : s) {
    if (afterHex && std::isxdigit(c)) std::fprintf(stderr, "\" \"");
    afterHex = false;
    if (c == '"' || c == '\\') {
      std::fprintf(stderr, "\\%c", c);
    } else if (c >= 0x20 && c < 0x7F) {
      std::fputc(c, stderr);
    } else {
      std::fprintf(stderr, "\\x%02X", c);
      afterHex = true;
    }
  }
  std::fprintf(stderr, "\"\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const platform::Regex nameRx(peer::kNamePattern);
  static const RE2 peerRx(peer::spelledOutNamePattern());
  if (!peerRx.ok()) std::abort();
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::string ours = nameRx.replaceAll(text, peer::kTemplate);
  std::string theirs(text);
  RE2::GlobalReplace(&theirs, peerRx, R"(\2, \1)");
  if (ours != theirs) {
    printLiteral("text:", text);
    printLiteral("platform::Regex:", ours);
    printLiteral("RE2:", theirs);
    std::abort();
  }
  return 0;
}
