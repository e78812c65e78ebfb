// platform::Regex: the rewrite of one name with the name pattern, the
// matching rules shown with other patterns, and the patterns and templates
// that must be refused.
//
// Texts are byte strings in UTF-8, as the source is; code points that do not
// show are written as escapes. A hex escape is never followed by a hex digit
// in the same literal: the compiler refuses one that grows past a byte.

#include "platform/regex.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/escaped.hpp"
#include "tests/matchers.hpp"
#include "tests/peer_pattern.hpp"

namespace {

struct RewriteCase {
  const char* label;
  std::string_view text;
  std::string_view expected;
};

// The name pattern with its template on one text each. Every row describes
// what comes back and why in its label.
const RewriteCase kNameCases[] = {
    // The compiled-in names.
    {"first compiled-in name, 39 bytes out", "Зерм Зермович Зермов",
     "Зермов, Зерм Зермович"},
    {"second compiled-in name, 51 bytes out", "Тавлен Тавленович Тавленов",
     "Тавленов, Тавлен Тавленович"},

    // Texts without a match come back unchanged.
    {"empty text", "", ""},
    {"single word", "Зермов", "Зермов"},
    {"white space only", " \t\n", " \t\n"},
    {"words joined by a hyphen", "Зерм-Зермов", "Зерм-Зермов"},
    {"words joined by a comma", "Зерм,Зермов", "Зерм,Зермов"},
    {"words joined by an underscore and a digit", "Зерм_Зермович7Зермов",
     "Зерм_Зермович7Зермов"},

    // Number of words.
    {"two words", "Ada Lovelace", "Lovelace, Ada"},
    {"four words", "Ада Августа Кинг Лавлейс", "Лавлейс, Ада Августа Кинг"},
    {"six words", "Педро Хуан Гарсиа Лопес де Вега",
     "Вега, Педро Хуан Гарсиа Лопес де"},

    // The five white-space characters, in runs of any kind.
    {"tab", "Зерм\tЗермов", "Зермов, Зерм"},
    {"line feed", "Зерм\nЗермов", "Зермов, Зерм"},
    {"form feed", "Зерм\fЗермов", "Зермов, Зерм"},
    {"carriage return", "Зерм\rЗермов", "Зермов, Зерм"},
    {"run of blanks before the surname is dropped", "Зерм   Зермов",
     "Зермов, Зерм"},
    {"mixed run before the surname is dropped", "Зерм \t\n\f\r Зермов",
     "Зермов, Зерм"},
    {"runs between forenames stay as written", "Зерм\t \r\nЗермович  \fЗермов",
     "Зермов, Зерм\t \r\nЗермович"},
    {"white space before and after the name stays",
     " \t Зерм Зермович Зермов \r\n", " \t Зермов, Зерм Зермович \r\n"},
    {"two names on two lines are one name", "Зерм Зермов\nТавлен Тавленов",
     "Тавленов, Зерм Зермов\nТавлен"},
    {"two names joined by a conjunction are one name",
     "Зерм Зермов и Тавлен Тавленов", "Тавленов, Зерм Зермов и Тавлен"},
    {"white space behind a surname, then a second name",
     "Зерм Зермов \t,Тавлен Тавленов", "Зермов, Зерм \t,Тавленов, Тавлен"},

    // Every other white-space code point ends a chain like any non-letter:
    // only the patronymic and the surname are rewritten.
    {"U+000B", "Зерм\x0BЗермович Зермов", "Зерм\x0BЗермов, Зермович"},
    {"U+0085", "Зерм\u0085Зермович Зермов", "Зерм\u0085Зермов, Зермович"},
    {"U+00A0", "Зерм\u00A0Зермович Зермов", "Зерм\u00A0Зермов, Зермович"},
    {"U+1680", "Зерм\u1680Зермович Зермов", "Зерм\u1680Зермов, Зермович"},
    {"U+2000", "Зерм\u2000Зермович Зермов", "Зерм\u2000Зермов, Зермович"},
    {"U+2001", "Зерм\u2001Зермович Зермов", "Зерм\u2001Зермов, Зермович"},
    {"U+2002", "Зерм\u2002Зермович Зермов", "Зерм\u2002Зермов, Зермович"},
    {"U+2003", "Зерм\u2003Зермович Зермов", "Зерм\u2003Зермов, Зермович"},
    {"U+2004", "Зерм\u2004Зермович Зермов", "Зерм\u2004Зермов, Зермович"},
    {"U+2005", "Зерм\u2005Зермович Зермов", "Зерм\u2005Зермов, Зермович"},
    {"U+2006", "Зерм\u2006Зермович Зермов", "Зерм\u2006Зермов, Зермович"},
    {"U+2007", "Зерм\u2007Зермович Зермов", "Зерм\u2007Зермов, Зермович"},
    {"U+2008", "Зерм\u2008Зермович Зермов", "Зерм\u2008Зермов, Зермович"},
    {"U+2009", "Зерм\u2009Зермович Зермов", "Зерм\u2009Зермов, Зермович"},
    {"U+200A", "Зерм\u200AЗермович Зермов", "Зерм\u200AЗермов, Зермович"},
    {"U+2028", "Зерм\u2028Зермович Зермов", "Зерм\u2028Зермов, Зермович"},
    {"U+2029", "Зерм\u2029Зермович Зермов", "Зерм\u2029Зермов, Зермович"},
    {"U+202F", "Зерм\u202FЗермович Зермов", "Зерм\u202FЗермов, Зермович"},
    {"U+205F", "Зерм\u205FЗермович Зермов", "Зерм\u205FЗермов, Зермович"},
    {"U+3000", "Зерм\u3000Зермович Зермов", "Зерм\u3000Зермов, Зермович"},
    {"no-break space before the surname", "Зерм Зермович\u00A0Зермов",
     "Зермович, Зерм\u00A0Зермов"},

    // Full stops.
    {"initial with its full stop", "З. Зермов", "Зермов, З."},
    {"two initials and a surname", "З. З. Зермов", "Зермов, З. З."},
    {"full stop after the surname stays behind", "Зерм Зермов.",
     "Зермов, Зерм."},
    {"two initials", "А. Б.", "Б, А.."},
    {"full stop after every word", "Зерм. Зермович. Зермов.",
     "Зермов, Зерм. Зермович.."},
    {"full stop after a surname, then a name on the next line",
     "Зерм Зермов.\nТавлен Тавленов", "Тавленов, Зерм Зермов.\nТавлен"},
    {"initial glued to the next word", "З.Зермович Зермов",
     "З.Зермов, Зермович"},
    {"full stop glued to the next word ends the chain there",
     "Зерм. Зермович.Тавлен Тавленов", "Зермович, Зерм..Тавленов, Тавлен"},
    {"word beginning with a full stop", "Зерм .Зермов", "Зерм .Зермов"},
    {"two full stops after a word", "Зерм.. Зермов", "Зерм.. Зермов"},

    // Characters inside the surname.
    {"double surname with a hyphen-minus", "Зерм Зермова-Тавленова",
     "Зермова, Зерм-Тавленова"},
    {"apostrophe U+0027 splits the surname", "Шон О'Нил", "О, Шон'Нил"},
    {"apostrophe U+2019 splits the surname", "Шон О\u2019Нил",
     "О, Шон\u2019Нил"},
    {"digit splits the surname", "Зерм Зер2мов", "Зер, Зерм2мов"},
    {"U+02BC is a letter", "Шон О\u02BCНил", "О\u02BCНил, Шон"},

    // Several names, and text that is already rewritten.
    {"names separated by a comma and a blank",
     "Зерм Зермович Зермов, Тавлен Тавленов",
     "Зермов, Зерм Зермович, Тавленов, Тавлен"},
    {"surname-first text is rewritten again", "Зермов, Зерм Зермович",
     "Зермов, Зермович, Зерм"},
    {"dollar sign before the first word", "$Зерм Зермов", "$Зермов, Зерм"},
    {"template syntax in the text is plain text", "${surname} Зерм Зермов",
     "${surname} Зермов, Зерм"},

    // Letters of every script and case.
    {"Latin upper and lower case", "ADA lovelace", "lovelace, ADA"},
    {"Greek with precomposed accents", "Αλέξανδρος Παπαδόπουλος",
     "Παπαδόπουλος, Αλέξανδρος"},
    {"Han", "毛 泽东", "泽东, 毛"},
    {"Georgian", "ნიკო ფიროსმანი", "ფიროსმანი, ნიკო"},
    {"title-case and modifier letters", "\u01C5emal \u02B0a",
     "\u02B0a, \u01C5emal"},
    {"letters above U+FFFF", "\U00010400\U00010428 \U00020000",
     "\U00020000, \U00010400\U00010428"},
    {"U+2FA1D, the last letter", "Зерм \U0002FA1D", "\U0002FA1D, Зерм"},
    {"U+2FA1E is no letter", "Зерм Зер\U0002FA1Eмов", "Зер, Зерм\U0002FA1Eмов"},

    // The letters are those of Unicode 8.0.0.
    {"U+1885 is a letter", "Зерм Зер\u1885мов", "Зер\u1885мов, Зерм"},
    {"U+1886 is a letter", "Зерм Зер\u1886мов", "Зер\u1886мов, Зерм"},
    {"U+AB70 is a letter", "Зерм Зер\uAB70мов", "Зер\uAB70мов, Зерм"},
    {"U+1CF2 is no letter", "Зерм Зер\u1CF2мов", "Зер, Зерм\u1CF2мов"},
    {"U+1CF3 is no letter", "Зерм Зер\u1CF3мов", "Зер, Зерм\u1CF3мов"},
    {"U+1C80 is no letter", "Зерм Зер\u1C80мов", "Зер, Зерм\u1C80мов"},

    // Combining marks split words; precomposed letters do not.
    {"combining mark in the first word", "Зе\u0301рм Зермович Зермов",
     "Зе\u0301Зермов, рм Зермович"},
    {"second of three words ends in U+0301", "Зерм Зермович\u0301 Зермов",
     "Зермович, Зерм\u0301 Зермов"},
    {"combining mark inside the middle word", "Зерм Зе\u0301рмович Зермов",
     "Зе, Зерм\u0301Зермов, рмович"},
    {"combining mark in the surname", "Зерм Зермо\u0301в",
     "Зермо, Зерм\u0301в"},
    {"precomposed U+0451 keeps its word whole", "Пётр Зёрмов", "Зёрмов, Пётр"},
    {"U+0435 with U+0308 splits its word", "Пе\u0308тр Зермов",
     "Пе\u0308Зермов, тр"},

    // Ill-formed UTF-8: each byte is one character, neither letter nor white
    // space, copied unchanged. An overlong form of a letter is no letter.
    {"lone continuation byte 80", "Зерм\x80Зермович Зермов",
     "Зерм\x80Зермов, Зермович"},
    {"lone continuation byte BF", "Зерм\xBFЗермович Зермов",
     "Зерм\xBFЗермов, Зермович"},
    {"two continuation bytes", "Зерм\x80\x80Зермович Зермов",
     "Зерм\x80\x80Зермов, Зермович"},
    {"truncated two-byte sequence D0", "Зерм\xD0Зермович Зермов",
     "Зерм\xD0Зермов, Зермович"},
    {"truncated three-byte sequence E2 82", "Зерм\xE2\x82Зермович Зермов",
     "Зерм\xE2\x82Зермов, Зермович"},
    {"truncated four-byte sequence F0 9F 98", "Зерм\xF0\x9F\x98Зермович Зермов",
     "Зерм\xF0\x9F\x98Зермов, Зермович"},
    {"overlong C0 80", "Зерм\xC0\x80Зермович Зермов",
     "Зерм\xC0\x80Зермов, Зермович"},
    {"overlong C1 81, the letter A in two bytes", "Зерм\xC1\x81Зермович Зермов",
     "Зерм\xC1\x81Зермов, Зермович"},
    {"overlong E0 80 80", "Зерм\xE0\x80\x80Зермович Зермов",
     "Зерм\xE0\x80\x80Зермов, Зермович"},
    {"overlong E0 90 90, the letter U+0410 in three bytes",
     "Зерм\xE0\x90\x90Зермович Зермов", "Зерм\xE0\x90\x90Зермов, Зермович"},
    {"overlong F0 80 80 80", "Зерм\xF0\x80\x80\x80Зермович Зермов",
     "Зерм\xF0\x80\x80\x80Зермов, Зермович"},
    {"overlong F0 80 90 90, the letter U+0410 in four bytes",
     "Зерм\xF0\x80\x90\x90Зермович Зермов",
     "Зерм\xF0\x80\x90\x90Зермов, Зермович"},
    {"surrogate ED A0 80", "Зерм\xED\xA0\x80Зермович Зермов",
     "Зерм\xED\xA0\x80Зермов, Зермович"},
    {"surrogate ED BF BF", "Зерм\xED\xBF\xBFЗермович Зермов",
     "Зерм\xED\xBF\xBFЗермов, Зермович"},
    {"above U+10FFFF, F4 90 80 80", "Зерм\xF4\x90\x80\x80Зермович Зермов",
     "Зерм\xF4\x90\x80\x80Зермов, Зермович"},
    {"above U+10FFFF, F5 80 80 80", "Зерм\xF5\x80\x80\x80Зермович Зермов",
     "Зерм\xF5\x80\x80\x80Зермов, Зермович"},
    {"lone FE", "Зерм\xFEЗермович Зермов", "Зерм\xFEЗермов, Зермович"},
    {"lone FF", "Зерм\xFFЗермович Зермов", "Зерм\xFFЗермов, Зермович"},
    {"stray continuation byte after a letter", "Зе\x80рм Зермов",
     "Зе\x80Зермов, рм"},
    {"ill-formed bytes around a name", "\xFFЗерм Зермов\xFF",
     "\xFFЗермов, Зерм\xFF"},
    {"ill-formed byte between the blank and the surname", "Зерм \x80Зермов",
     "Зерм \x80Зермов"},
    {"truncated sequence behind the surname", "Зерм Зермов\xE2\x82",
     "Зермов, Зерм\xE2\x82"},
};

TEST(NameRewrite, EveryCase) {
  const platform::Regex nameRx(peer::kNamePattern);
  withEachMatcher([&] {
    for (const RewriteCase& c : kNameCases) {
      EXPECT_EQ(nameRx.replaceAll(c.text, peer::kTemplate), c.expected)
          << c.label << "\n  text: " << escaped(c.text)
          << "\n  want: " << escaped(c.expected);
    }
  });
}

struct PatternCase {
  const char* label;
  const char* pattern;
  const char* replacement;
  std::string_view text;
  std::string_view expected;
};

const PatternCase kPatternCases[] = {
    {"leftmost-first, not leftmost-longest", R"rx((?P<m>xa?(?:ab)?))rx",
     "<${m}>", "xab", "<xa>b"},
    {"greedy repetition gives back only what it must",
     R"rx((?P<a>\pL+)(?P<b>\pL+))rx", "${b}|${a}", "abcd", "d|abc"},
    {"greedy optional before a star", R"rx((?P<a>a?)(?P<b>a*))rx",
     "[${a}|${b}]", "aaa", "[a|aa]"},
    {"star backtracks for what follows", R"rx((?P<a>\pL*)(?P<b>\pL\.))rx",
     "${b}${a}", "abc.", "c.ab"},
    {"nested groups keep their own names",
     R"rx((?P<outer>a(?P<inner>b)c)(?P<last>d))rx", "${last}${inner}${outer}",
     "abcd", "dbabc"},
    {"a repeated group keeps its last iteration", R"rx((?:(?P<w>\pL+)\s*)+)rx",
     "<${w}>", "ab cd ef", "<ef>"},
    {"non-capturing groups", R"rx((?:a)(?P<x>b)(?:c))rx", "[${x}]", "abc abd",
     "[b] abd"},
    {"a group that takes no part gives the empty text",
     R"rx((?P<a>x)?(?P<b>y))rx", "[${a}|${b}]", "y xy", "[|y] [x|y]"},
    {"optional non-capturing group holding a group",
     R"rx((?P<a>\pL)(?:\s(?P<b>\pL))?)rx", "${b}${a}", "x y z", "yx z"},
    {"escaped brackets", R"rx(\((?P<x>\pL+)\))rx", "<${x}>", "a (bc) d",
     "a <bc> d"},
    {"escaped dollar sign and braces", R"rx(\$\{(?P<n>\pL+)\})rx", "${n}",
     "${ab}!", "ab!"},
    {"escaped punctuation stands for itself", R"rx(\*\+\?\.\|\[\]\^\{\}\\)rx",
     "!", R"(a*+?.|[]^{}\b)", "a!b"},
    {"escaped full stop matches only a full stop", R"rx(a\.b)rx", "!",
     "axb a.b", "axb !"},
    {"literal UTF-8 character", R"rx((?P<a>\pL+)→(?P<b>\pL+))rx", "${b}←${a}",
     "ab→cd", "cd←ab"},
    {"repetition applies to a whole literal character", R"rx((?P<a>Зе+))rx",
     "[${a}]", "Зеее Зе", "[Зеее] [Зе]"},
    {"literal character above U+FFFF", "\U00010400(?P<x>\\pL)", "${x}",
     "\U00010400a\U00010428", "a\U00010428"},
    {"matching is case-sensitive", R"rx((?P<a>Зерм))rx", "<${a}>",
     "зерм ЗЕРМ Зерм", "зерм ЗЕРМ <Зерм>"},
    {"empty matches between characters", "x*", "-", "abc", "-a-b-c-"},
    {"empty match in the empty text", "x*", "-", "", "-"},
    {"empty match directly after a match is skipped", "x*", "-", "xxa", "-a-"},
    {"skipping an empty match steps over a whole character", "x*", "-", "ё",
     "-ё-"},
    {"skipping an empty match steps over one ill-formed byte", "x*", "-",
     "\xE2\x82", "-\xE2-\x82-"},
    {"skipping an empty match steps over each byte of a bad sequence", "x*",
     "-", "\xED\xA0\x80\xF4\x90\x80\x80\xE0\x80\x80",
     "-\xED-\xA0-\x80-\xF4-\x90-\x80-\x80-\xE0-\x80-\x80-"},
    {"empty matches around words", R"rx((?P<a>\pL*))rx", "[${a}]", "ab cd",
     "[ab] [cd]"},
    {"group text is not read as a template", R"rx((?P<a>\$\{\pL+\}))rx",
     "<${a}>", "${a}", "<${a}>"},
    {"a repeated group that can match empty keeps its last non-empty text",
     R"rx((?P<g>a?)+)rx", "<${g}>", "a", "<a>"},
    {"a star over a group that can match empty, taken once empty",
     R"rx((?P<g>a*)*b)rx", "<${g}>", "b", "<>"},
    {"a group used twice", R"rx((?P<a>\pL+))rx", "${a}${a}", "ab c", "abab cc"},
    {"empty template deletes the matches", R"rx(\pL+)rx", "", "ab, cd", ", "},
};

TEST(Regex, OtherPatterns) {
  withEachMatcher([] {
    for (const PatternCase& c : kPatternCases) {
      SCOPED_TRACE(c.label);
      const platform::Regex rx(c.pattern);
      EXPECT_EQ(rx.replaceAll(c.text, c.replacement), c.expected)
          << "pattern: " << c.pattern << "\n  text: " << escaped(c.text);
    }
  });
}

// The automaton's cache holds a bounded number of states and is dropped
// when full, here many times within one search: the results must not
// change.
TEST(Regex, SurvivesDroppingItsCache) {
  std::string word;  // 2,000 distinct CJK letters, each its own class
  for (char32_t c = 0x4E00; c < 0x4E00 + 2000; ++c) {
    word += static_cast<char>(0xE0 | c >> 12);
    word += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    word += static_cast<char>(0x80 | (c & 0x3F));
  }
  const platform::Regex rx("(?P<a>" + word + ")");
  const std::string partial = word.substr(0, word.size() - 3);
  withEachMatcher([&] {
    EXPECT_EQ(rx.replaceAll(word + " " + partial + " " + word, "<${a}>"),
              "<" + word + "> " + partial + " <" + word + ">");
  });
}

// A pattern with many threads alive at once, run over its own bytes: every
// transition moves many registers.
TEST(Regex, ManyLiveThreads) {
  const std::string pattern = std::string(300, '\0') + "Ж" +
                              std::string(600, '\0') + "\x10" +
                              std::string(150, '\0') + "\x1B\x0B*\x0B\x0B\x0B";
  const platform::Regex rx(pattern);
  withEachMatcher([&] { EXPECT_EQ(rx.replaceAll(pattern, "x"), pattern); });
}

// True when `message` holds `n` as a number of its own, not as part of a
// longer one.
bool mentionsNumber(const std::string& message, int n) {
  const std::string digits = std::to_string(n);
  for (std::size_t at = message.find(digits); at != std::string::npos;
       at = message.find(digits, at + 1)) {
    const std::size_t end = at + digits.size();
    const bool digitBefore =
        at > 0 && std::isdigit(static_cast<unsigned char>(message[at - 1]));
    const bool digitAfter =
        end < message.size() &&
        std::isdigit(static_cast<unsigned char>(message[end]));
    if (!digitBefore && !digitAfter) return true;
  }
  return false;
}

struct RefusedPattern {
  std::string_view pattern;
  int offset;  // the byte offset the message must name, or -1
};

const RefusedPattern kRefusedPatterns[] = {
    // Brackets.
    {"(", -1},
    {"(a", -1},
    {"(?:a", -1},
    {"a)", 1},
    {"(a))", 3},
    // Repetition of nothing, repeated repetition, lazy repetition.
    {"*", 0},
    {"+a", 0},
    {"?", 0},
    {"a(*b)", 2},
    {"(?:+)", 3},
    {"a**", 2},
    {"a+*", 2},
    {"a?+", 2},
    {"a+?", 2},
    {"a*?", 2},
    {"a??", 2},
    // Group names.
    {"(?P<>x)", -1},
    {"(?P<a>x)(?P<a>y)", -1},
    {"(?P<a-b>x)", -1},
    {"(?P<a b>x)", -1},
    {"(?P<é>x)", -1},
    {"(?P<a>x", -1},
    {"(?P<a", -1},
    {"(?P=a)", -1},
    {"(?P>a)", -1},
    {"(?<a>x)", -1},
    // Other group syntax.
    {"(?", -1},
    {"(?i)a", -1},
    {"(?=a)", -1},
    // Alternation, classes, any character, anchors, counted repetition.
    {"a|b", 1},
    {"|", 0},
    {"[a]", 0},
    {"a[", 1},
    {".", 0},
    {"a.b", 1},
    {"^a", 0},
    {"a$", 1},
    {"a{2}", 1},
    {"{", 0},
    // Escapes other than \pL, \s and escaped ASCII punctuation.
    {"\\d", 0},
    {"a\\d", 1},
    {"\\pN", 0},
    {"\\p{L}", 0},
    {"\\PL", 0},
    {"\\p", 0},
    {"\\w", 0},
    {"\\S", 0},
    {"\\n", 0},
    {"\\t", 0},
    {"\\b", 0},
    {"\\A", 0},
    {"\\Q", 0},
    {"\\x41", 0},
    {"\\1", 0},
    {"\\0", 0},
    {"\\З", 0},
    {"\\", 0},
    {"a\\", 1},
    // Ill-formed UTF-8.
    {"\x80", 0},
    {"a\xFF", 1},
    {"\xC0\x80", 0},
    {"ab\xE2\x82", 2},
    {"\xED\xA0\x80", 0},
    {"\xF4\x90\x80\x80", 0},
};

TEST(Regex, RefusesPattern) {
  for (const RefusedPattern& c : kRefusedPatterns) {
    SCOPED_TRACE(escaped(c.pattern));
    try {
      platform::Regex rx(c.pattern);
      ADD_FAILURE() << "accepted";
    } catch (const std::invalid_argument& e) {
      if (c.offset >= 0) {
        EXPECT_TRUE(mentionsNumber(e.what(), c.offset))
            << "message does not name offset " << c.offset << ": " << e.what();
      }
    }
  }
}

TEST(Regex, RefusesTemplateBeforeReadingText) {
  const platform::Regex nameRx(peer::kNamePattern);
  const char* const refused[] = {
      "$",    "$1",        "$$",          "${",         "${surname",
      "${}",  "${nosuch}", "$surname",    "${Surname}", "${surname }",
      "${0}", "${1}",      "${surname}$", "a$b",
  };
  for (const char* replacement : refused) {
    SCOPED_TRACE(replacement);
    EXPECT_THROW(nameRx.replaceAll("Зерм Зермов", replacement),
                 std::invalid_argument);
    EXPECT_THROW(nameRx.replaceAll("Зермов", replacement),
                 std::invalid_argument);
    EXPECT_THROW(nameRx.replaceAll("", replacement), std::invalid_argument);
  }
}

TEST(Regex, AcceptsTemplate) {
  const platform::Regex nameRx(peer::kNamePattern);
  const struct {
    const char* replacement;
    const char* expected;
  } accepted[] = {
      {"${surname}, ${forenames}", "Зермов, Зерм"},
      {"${forenames}", "Зерм"},
      {"${surname}${surname}", "ЗермовЗермов"},
      {"{${surname}}", "{Зермов}"},
      {"{surname}", "{surname}"},
      {"", ""},
  };
  for (const auto& c : accepted) {
    EXPECT_EQ(nameRx.replaceAll("Зерм Зермов", c.replacement), c.expected)
        << c.replacement;
  }
}

}  // namespace
