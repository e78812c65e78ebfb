// Work in progress: the matcher is being written.
#include "platform/regex.hpp"

#include <stdexcept>

namespace platform {

struct Regex::Impl {};

Regex::Regex(std::string_view) { throw std::invalid_argument("unfinished"); }
Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
std::string Regex::replaceAll(std::string_view text, std::string_view) const {
  return std::string(text);
}

}  // namespace platform
