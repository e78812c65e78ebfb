// Regular expressions over UTF-8 text, with a linear-time matcher.
//
//   platform::Regex nameRx("(?P<first>\\pL+)\\s+(?P<last>\\pL+)");
//   std::string out = nameRx.replaceAll("Ada Lovelace", "${last}, ${first}");
//   // out == "Lovelace, Ada"
//
// Syntax, and nothing else:
//   x        a literal code point (any UTF-8 character that is not special)
//   \.  \*   an escaped ASCII punctuation character stands for itself
//   \pL      a letter: general category Lu, Ll, Lt, Lm or Lo of Unicode 8.0.0
//   \s       tab, line feed, form feed, carriage return or space, no others
//   (...)  (?:...)  (?P<name>...)
//            capturing, non-capturing and named capturing groups; names are
//            ASCII letters, digits and '_'; capturing groups are numbered
//            from 1 in the order of their opening brackets
//   x*  x+  x?
//            greedy repetition of the preceding item
// Anything else (alternation, classes, anchors, '.', counted or lazy
// repetition, other escapes) is refused with std::invalid_argument, which
// says what was refused and at which byte offset.
//
// Matching is case-sensitive and leftmost-first: of the matches that begin
// leftmost, the one a backtracking matcher that tries more repetitions first
// would find. A group repeated by a loop whose body can match the empty text
// keeps the text of its last non-empty iteration, as in RE2 (Perl would take
// one more, empty, iteration); where the match begins and ends is the same.
// Text is read as UTF-8; each byte that is not part of a well-formed sequence
// reads as U+FFFD, one byte long, which is neither a letter nor white space.
//
// The matcher runs the pattern's automaton, building its states lazily and
// caching them, with capture positions kept in registers (over short texts
// it backtracks instead, never trying a step twice): a search costs time
// linear in the text times the pattern's size, memory independent of the
// text, and no recursion. replaceAll() resumes each search where the last
// match ended, so text it read past a match's end while looking for a longer
// one is read again by the next search; for the pattern it is built for, that
// lookahead is the full stop and white space behind a name.
//
// A Regex is immutable to its callers, but caches automaton states in
// replaceAll(): use one object from one thread at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Regex {
 public:
  // Throws std::invalid_argument when the pattern is malformed or uses
  // syntax outside the list above.
  explicit Regex(std::string_view pattern);
  ~Regex();
  Regex(Regex&&) noexcept;
  Regex& operator=(Regex&&) noexcept;

  // Replaces every non-overlapping match, left to right, by `replacement`,
  // in which "${name}" stands for the text the group of that name took; a
  // group that took no part in the match gives the empty text. Text outside
  // the matches is copied unchanged. An empty match directly after the
  // previous match is skipped. Throws std::invalid_argument, before reading
  // the text, when `replacement` holds a '$' that does not begin "${name}" of
  // a group of this pattern.
  std::string replaceAll(std::string_view text,
                         std::string_view replacement) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
