/*
 * Puts three regex engines behind one interface, so that a benchmark can drive them alike.
 * makeEngine() picks a class by name, and the constructor compiles the pattern and throws if that
 * fails, so an engine that exists is ready to use. Each class then keeps its latest result in its
 * own out_ and returns a view of it, which ties the view to the engine's lifetime as well.
 */
#include "bench/engines.hpp"

// Must come before pcre2.h: it maps the unsuffixed names used below to the library's 8-bit
// functions and types.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <stdexcept>
#include <string>

#include "platform/regex.hpp"
#include "tests/peer_pattern.hpp"

namespace bench {
namespace {

class Ours final : public Engine {
 public:
  Ours() : nameRx_(peer::kNamePattern) {}

  std::string_view replaceAll(std::string_view text) override {
    out_ = nameRx_.replaceAll(text, peer::kTemplate);
    return out_;
  }

 private:
  const platform::Regex nameRx_;
  std::string out_;
};

// RE2 rewrites with \1-style references, so the template is translated by
// the pattern's own group numbers: "${surname}, ${forenames}" becomes
// "\2, \1".
std::string re2Rewrite(const RE2& re, std::string_view templ) {
  std::string out;
  for (std::size_t i = 0; i < templ.size(); ++i) {
    if (templ.substr(i, 2) == "${") {
      const std::size_t close = templ.find('}', i);
      const std::string name(templ.substr(i + 2, close - (i + 2)));
      const auto group = re.NamedCapturingGroups().find(name);
      if (close == std::string_view::npos ||
          group == re.NamedCapturingGroups().end()) {
        throw std::runtime_error("the template names no group: " + name);
      }
      // RE2 reads a single digit after the backslash, so this form serves groups up to 9.
      out += '\\' + std::to_string(group->second);
      i = close;
    } else if (templ[i] == '\\') {
      out += "\\\\";
    } else {
      out += templ[i];
    }
  }
  return out;
}

RE2::Options re2Options() {
  RE2::Options options;  // UTF-8, leftmost-first, case-sensitive
  options.set_log_errors(false);
  return options;
}

class Re2 final : public Engine {
 public:
  Re2()
      : re_(peer::spelledOutNamePattern(), re2Options()),
        rewrite_(re_.ok() ? re2Rewrite(re_, peer::kTemplate) : "") {
    // The rewrite was left empty for a refused pattern, so the error thrown is RE2's own and not a
    // complaint about a missing group.
    if (!re_.ok()) throw std::runtime_error(re_.error());
  }

  std::string_view replaceAll(std::string_view text) override {
    // GlobalReplace rewrites a string in place: the copy is what it takes to
    // get a new text from an unchanged one.
    std::string s(text);
    RE2::GlobalReplace(&s, re_, rewrite_);
    out_ = std::move(s);
    return out_;
  }

 private:
  // Must stay declared before rewrite_, whose initialiser reads its group numbers.
  const RE2 re_;
  const std::string rewrite_;
  std::string out_;
};

std::string pcre2Message(int code) {
  PCRE2_UCHAR buffer[256];
  pcre2_get_error_message(code, buffer, sizeof buffer);
  return reinterpret_cast<const char*>(buffer);
}

// Makes a deleter type out of a C release function, so the unique_ptr members below hold no
// function pointer and free their objects even when the constructor throws halfway.
template <auto release>
struct Release {
  template <class T>
  void operator()(T* p) const {
    release(p);
  }
};

// PCRE2's JIT recurses on its own stack, which it grows up to this size.
constexpr PCRE2_SIZE kJitStackBytes = PCRE2_SIZE{1} << 30;

class Pcre2Jit final : public Engine {
 public:
  Pcre2Jit() {
    const std::string pattern = peer::spelledOutNamePattern();
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_.reset(pcre2_compile(
        reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
        PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr));
    if (!code_) {
      throw std::runtime_error(pcre2Message(error) + " at offset " +
                               std::to_string(offset));
    }
    // Zero means success. Without this check a failed JIT compilation would go unnoticed, as
    // matching would fall back to the interpreter.
    if (const int rc = pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE)) {
      throw std::runtime_error("JIT: " + pcre2Message(rc));
    }
    stack_.reset(pcre2_jit_stack_create(32 * 1024, kJitStackBytes, nullptr));
    context_.reset(pcre2_match_context_create(nullptr));
    matchData_.reset(
        pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    if (!stack_ || !context_ || !matchData_) throw std::bad_alloc();
    // With a null callback the last argument is taken as the stack itself. The context only refers
    // to it, so stack_ must outlive every match.
    pcre2_jit_stack_assign(context_.get(), nullptr, stack_.get());
  }

  std::string_view replaceAll(std::string_view text) override {
    // A first guess at the size; when it is too small, the first call
    // reports the size needed and a second call writes the text.
    PCRE2_SIZE size = text.size() + text.size() / 8 + 64;
    for (;;) {
      out_ = std::make_unique_for_overwrite<PCRE2_UCHAR[]>(size);
      // Goes in as the capacity and comes back as the length written, without the final zero, or
      // on overflow as the size needed, with it.
      PCRE2_SIZE length = size;
      const int rc = pcre2_substitute(
          code_.get(), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
          0, PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH,
          matchData_.get(), context_.get(),
          reinterpret_cast<PCRE2_SPTR>(peer::kTemplate), PCRE2_ZERO_TERMINATED,
          out_.get(), &length);
      // A count of zero is a success too: the text was copied unchanged.
      if (rc >= 0) return {reinterpret_cast<const char*>(out_.get()), length};
      if (rc != PCRE2_ERROR_NOMEMORY)
        throw std::runtime_error(pcre2Message(rc));
      size = length;
    }
  }

 private:
  std::unique_ptr<pcre2_code, Release<pcre2_code_free>> code_;
  std::unique_ptr<pcre2_jit_stack, Release<pcre2_jit_stack_free>> stack_;
  std::unique_ptr<pcre2_match_context, Release<pcre2_match_context_free>>
      context_;
  std::unique_ptr<pcre2_match_data, Release<pcre2_match_data_free>> matchData_;
  std::unique_ptr<PCRE2_UCHAR[]> out_;
};

// Each name here needs its branch in makeEngine().
constexpr const char* kEngineNames[] = {"ours", "pcre2-jit", "re2"};

}  // namespace

std::span<const char* const> engineNames() { return kEngineNames; }

std::unique_ptr<Engine> makeEngine(std::string_view name) {
  if (name == "ours") return std::make_unique<Ours>();
  if (name == "pcre2-jit") return std::make_unique<Pcre2Jit>();
  if (name == "re2") return std::make_unique<Re2>();
  throw std::runtime_error("no engine named " + std::string(name));
}

}  // namespace bench
