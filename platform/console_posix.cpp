#include <unistd.h>

#include "platform/console.hpp"

namespace platform {

std::ptrdiff_t print(std::string_view text) {
  // One call, one write(2): no stdio buffer stands between the texts.
  return ::write(STDOUT_FILENO, text.data(), text.size());
}

}  // namespace platform
