// platform::Regex against RE2 on the name pattern: both must rewrite every
// text to the same bytes. RE2 gets the pattern with its letter and
// white-space classes spelt out, so that both use the same Unicode 8.0.0
// letters whatever RE2's own tables are.
//
// RE2 reads text in UTF-8 without checking it, and a class of code points
// matches only the well-formed encodings of its members, so each byte that is
// not part of a well-formed sequence is, for RE2 too, one character that is
// neither letter nor white space: the texts may hold such bytes freely. (Only
// where RE2 steps over an empty match does it differ, taking a surrogate's
// three bytes as one character; the name pattern has no empty match.)

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "platform/regex.hpp"
#include "tests/escaped.hpp"
#include "tests/matchers.hpp"
#include "tests/peer_pattern.hpp"

namespace {

struct Token {
  std::string_view bytes;
  unsigned weight;
};

// Letters come often enough to make words, white space often enough to
// chain them, and everything that ends a chain or a word is there too.
const Token kAlphabet[] = {
    // Letters: Cyrillic, Latin, precomposed, astral, the last letter,
    // U+02BC, and letters new in Unicode 8.0.0 or changed after it.
    {"З", 8},
    {"е", 8},
    {"ё", 3},
    {"a", 6},
    {"Z", 3},
    {"\U00010400", 2},
    {"\U0002FA1D", 1},
    {"\u02BC", 2},
    {"\uAB70", 1},
    {"\u1885", 1},
    // The five white-space characters.
    {" ", 14},
    {"\t", 2},
    {"\n", 2},
    {"\f", 1},
    {"\r", 1},
    // Other white space.
    {"\u00A0", 1},
    {"\x0B", 1},
    {"\u0085", 1},
    {"\u3000", 1},
    // Punctuation, digits, marks and no-longer-letters.
    {".", 6},
    {",", 2},
    {"-", 2},
    {"$", 1},
    {"{", 1},
    {"}", 1},
    {"7", 1},
    {"\u0301", 2},
    {"\u1C80", 1},
    // Ill-formed bytes. D0 and F0 90 90 before a lone 80 make letters;
    // E0 90 90 is U+0410 in too many bytes.
    {"\x80", 2},
    {"\xFF", 1},
    {"\xE2\x82", 1},
    {"\xC0\x80", 1},
    {"\xD0", 1},
    {"\xF0\x90\x90", 1},
    {"\xED\xA0\x80", 1},
    {"\xE0\x90\x90", 1},
};

// A text of up to `maxTokens` tokens, the same for the same seed anywhere:
// the generator's raw output is used, not a distribution of the library.
std::string randomText(std::uint32_t seed, unsigned maxTokens) {
  unsigned total = 0;
  for (const Token& t : kAlphabet) total += t.weight;
  std::mt19937 rng(seed);
  const unsigned length = rng() % (maxTokens + 1);
  std::string text;
  for (unsigned i = 0; i < length; ++i) {
    unsigned pick = rng() % total;
    for (const Token& t : kAlphabet) {
      if (pick < t.weight) {
        text += t.bytes;
        break;
      }
      pick -= t.weight;
    }
  }
  return text;
}

class AgainstRe2 : public ::testing::Test {
 protected:
  AgainstRe2() : peerRx_(peer::spelledOutNamePattern(), peerOptions()) {}

  static RE2::Options peerOptions() {
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingUTF8);
    options.set_log_errors(false);
    return options;
  }

  // Compares the two rewrites of the texts for seeds [first, last); stops
  // after a few differences. Returns how many texts RE2 changed.
  unsigned compare(std::uint32_t first, std::uint32_t last,
                   unsigned maxTokens) {
    const platform::Regex nameRx(peer::kNamePattern);
    unsigned changed = 0;
    int differences = 0;
    for (std::uint32_t seed = first; seed < last && differences < 10; ++seed) {
      const std::string text = randomText(seed, maxTokens);
      std::string expected = text;
      if (RE2::GlobalReplace(&expected, peerRx_, "\\2, \\1") > 0) ++changed;
      const std::string actual = nameRx.replaceAll(text, peer::kTemplate);
      if (actual != expected) {
        ++differences;
        ADD_FAILURE() << "seed " << seed << "\n  text: " << escaped(text)
                      << "\n  RE2:  " << escaped(expected)
                      << "\n  ours: " << escaped(actual);
      }
    }
    return changed;
  }

  RE2 peerRx_;
};

TEST_F(AgainstRe2, ShortTexts) {
  ASSERT_TRUE(peerRx_.ok()) << peerRx_.error();
  withEachMatcher([&] {
    const unsigned changed = compare(1, 5001, 200);
    // Guards against an alphabet that stops making names.
    EXPECT_GT(changed, 2500u);
  });
}

TEST_F(AgainstRe2, LongTexts) {
  ASSERT_TRUE(peerRx_.ok()) << peerRx_.error();
  const unsigned changed = compare(100001, 100051, 20000);
  EXPECT_GT(changed, 40u);
}

}  // namespace
