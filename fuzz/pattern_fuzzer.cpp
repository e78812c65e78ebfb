// Any bytes as a pattern: platform::Regex compiles them or refuses them with
// std::invalid_argument, and a pattern it compiles runs over a fixed text and
// over its own bytes. Anything else (a crash, a hang, a leak, another
// exception) is a fault.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/regex.hpp"

namespace {

constexpr std::string_view kText =
    "Зерм Зермович Зермов, A. B.\tÉtienne-Louis d’Arc "
    "e\xCC\x81 \xC2\xA0\xF0\x9D\x90\x80 12 $x*y+z?(a)[b]\\.\xFF\xC0\xAF.";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view pattern(reinterpret_cast<const char*>(data), size);
  std::optional<platform::Regex> rx;
  try {
    rx.emplace(pattern);
  } catch (const std::invalid_argument&) {
    return 0;
  }
  rx->replaceAll(kText, "");
  rx->replaceAll(pattern, "x");
  return 0;
}
