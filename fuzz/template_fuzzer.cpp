// Any bytes as the replacement template for the name pattern: replaceAll()
// either refuses them with std::invalid_argument, whatever the text, or
// expands them as a simple reading of the template says it should.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/regex.hpp"
#include "tests/peer_pattern.hpp"

namespace {

constexpr std::string_view kForenames = "Зерм.\t Зермович";
constexpr std::string_view kSurname = "Зермов";

// What `replacement` must give for a match whose groups took kForenames and
// kSurname, or nothing when it is not a valid template.
std::optional<std::string> expand(std::string_view replacement) {
  std::string out;
  for (std::size_t i = 0; i < replacement.size(); ++i) {
    if (replacement[i] != '$') {
      out += replacement[i];
      continue;
    }
    const std::size_t close = replacement.find('}', i);
    if (replacement.substr(i, 2) != "${" || close == std::string_view::npos) {
      return std::nullopt;
    }
    const std::string_view name = replacement.substr(i + 2, close - i - 2);
    if (name == "forenames") {
      out += kForenames;
    } else if (name == "surname") {
      out += kSurname;
    } else {
      return std::nullopt;
    }
    i = close;
  }
  return out;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "replaceAll() %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const platform::Regex nameRx(peer::kNamePattern);
  const std::string_view replacement(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> expected = expand(replacement);
  const std::string text = std::string("\xFF ") + std::string(kForenames) +
                           " \n" + std::string(kSurname) + ".";
  for (const std::string_view t :
       {std::string_view(text), std::string_view()}) {
    try {
      const std::string out = nameRx.replaceAll(t, replacement);
      if (!expected) fail("accepted an invalid template");
      if (out != (t.empty() ? "" : "\xFF " + *expected + ".")) {
        fail("expanded it wrongly");
      }
    } catch (const std::invalid_argument&) {
      if (expected) fail("refused a valid template");
    }
  }
  return 0;
}
