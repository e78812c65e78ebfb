// The engines the benchmarks compare, behind one interface: platform::Regex
// and two peers, RE2 and PCRE2 with its JIT, each given the name pattern
// (with the letter and white-space classes spelt out for the peers) and the
// template, and each asked for a new text with every match replaced.
#pragma once

#include <memory>
#include <span>
#include <string_view>

namespace bench {

class Engine {
 public:
  virtual ~Engine() = default;

  // Rewrites `text`; the result stays valid until the next call. An engine
  // that stops on an error throws an exception with the engine's message.
  virtual std::string_view replaceAll(std::string_view text) = 0;
};

// "ours", "pcre2-jit", "re2".
std::span<const char* const> engineNames();

// Compiles the pattern for the named engine; throws an exception with the
// engine's message when it refuses the pattern.
std::unique_ptr<Engine> makeEngine(std::string_view name);

}  // namespace bench
