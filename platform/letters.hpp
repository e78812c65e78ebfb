// The letters of Unicode 8.0.0: general categories Lu, Ll, Lt, Lm and Lo.
//
// The table is generated (see tools/gen_letters.py) and must not be edited
// by hand. Ranges are inclusive, sorted, disjoint and not adjacent.
#pragma once

#include <span>

namespace platform {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

std::span<const CodePointRange> letterRanges();

}  // namespace platform
