// The letter table and the engine's letter class built from it: the table
// must be Unicode 8.0.0's letters, and \pL must match exactly its members.

#include "platform/letters.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "platform/regex.hpp"

namespace {

std::string utf8(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

bool inTable(char32_t cp) {
  const auto ranges = platform::letterRanges();
  const auto it =
      std::upper_bound(ranges.begin(), ranges.end(), cp,
                       [](char32_t c, const platform::CodePointRange& r) {
                         return c < r.first;
                       });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

TEST(LetterTable, IsUnicode8Letters) {
  const auto ranges = platform::letterRanges();
  ASSERT_EQ(ranges.size(), 554u);
  EXPECT_EQ(ranges.front().first, U'\u0041');
  EXPECT_EQ(ranges.back().last, U'\U0002FA1D');
  std::uint32_t count = 0;
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << "range " << i;
    if (i > 0) {
      EXPECT_LT(ranges[i - 1].last + 1, ranges[i].first)
          << "ranges " << i - 1 << " and " << i
          << " are out of order, overlap or touch";
    }
    count += ranges[i].last - ranges[i].first + 1;
  }
  EXPECT_EQ(count, 109591u);
}

// Code points whose category changed after 8.0.0 or that lie at the edges
// of what a letter is.
TEST(LetterClass, TellingCodePoints) {
  const platform::Regex letter("\\pL");
  const struct {
    char32_t cp;
    bool isLetter;
  } cases[] = {
      {U'\u1885', true},      {U'\u1886', true},  {U'\uAB70', true},
      {U'\u02BC', true},      {U'\u0041', true},  {U'\U0002FA1D', true},
      {U'\u1CF2', false},     {U'\u1CF3', false}, {U'\u1C80', false},
      {U'\u0301', false},     {U'\uFFFD', false}, {U'\u0040', false},
      {U'\U0002FA1E', false},
  };
  for (const auto& c : cases) {
    const std::string text = utf8(c.cp);
    EXPECT_EQ(letter.replaceAll(text, "L"), c.isLetter ? "L" : text)
        << "U+" << std::hex << std::uppercase
        << static_cast<std::uint32_t>(c.cp);
  }
}

// Every code point but the surrogates, each in turn: \pL replaces those in
// the table by "L" and leaves the others. No non-letter encodes as "L".
TEST(LetterClass, MatchesTheTableAtEveryCodePoint) {
  std::string text;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp < 0xD800 || cp > 0xDFFF) text += utf8(cp);
  }
  const platform::Regex letter("\\pL");
  const std::string out = letter.replaceAll(text, "L");

  int mismatches = 0;
  std::size_t at = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF && mismatches < 10; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    const std::string bytes = utf8(cp);
    bool matched;
    if (out.compare(at, 1, "L") == 0) {
      matched = true;
      at += 1;
    } else if (out.compare(at, bytes.size(), bytes) == 0) {
      matched = false;
      at += bytes.size();
    } else {
      ADD_FAILURE() << "output out of step at U+" << std::hex << std::uppercase
                    << static_cast<std::uint32_t>(cp);
      return;
    }
    if (matched != inTable(cp)) {
      ++mismatches;
      ADD_FAILURE() << "U+" << std::hex << std::uppercase
                    << static_cast<std::uint32_t>(cp)
                    << (matched ? " matched \\pL but is no letter"
                                : " is a letter but did not match \\pL");
    }
  }
  if (mismatches == 0) {
    EXPECT_EQ(at, out.size()) << "output too long";
  }
}

}  // namespace
