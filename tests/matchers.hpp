// Runs a test body once with each of the two matchers behind
// platform::Regex: the cached automaton and the backtracking search.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>

#include "platform/regex_matchers.hpp"

template <typename Body>
void withEachMatcher(Body body) {
  namespace rm = platform::regex_matchers;
  const struct {
    const char* name;
    std::size_t limit;
  } matchers[] = {{"automaton", 0},
                  {"backtracking", std::numeric_limits<std::size_t>::max()}};
  for (const auto& m : matchers) {
    SCOPED_TRACE(m.name);
    rm::backtrackLimit = m.limit;
    body();
  }
  rm::backtrackLimit = rm::kDefaultBacktrackLimit;
}
