// Which of the two matchers behind platform::Regex runs, for tests.
//
// A search over a short text backtracks; over a longer one it runs the
// cached automaton. Both give the same results; tests use this to run every
// case through each of them. The program never changes it.
#pragma once

#include <cstddef>

namespace platform::regex_matchers {

// Texts for which the program's size times the text's length, plus one, is
// at most this many steps are searched by backtracking.
extern std::size_t backtrackLimit;

inline constexpr std::size_t kDefaultBacktrackLimit = 8192;

}  // namespace platform::regex_matchers
