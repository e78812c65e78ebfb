// Inputs for the benchmarks, made here from a fixed seed: nothing is
// downloaded, and the same kind and size always give the same bytes. A
// smaller input of a kind is a prefix of a larger one.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace bench {

enum class InputKind {
  // Full names of two to four words in a dozen scripts, one per line, with
  // initials ("J. R. R. Tolkien") and hyphenated surnames. The line feed is
  // white space to the name pattern, so consecutive lines form one chain of
  // words until a hyphen, an apostrophe or a combining mark breaks it.
  kNames,
  kGiantWord,   // "aaaa...": one word, no match
  kGiantChain,  // "a a a ... a": one match covering the whole text
  kDottedWord,  // "a.a.a...": no white space, no match
  kMarkedWord,  // "a" then U+0301, over and over: no match
};

struct Workload {
  InputKind kind;
  const char* name;
  std::size_t sizesMiB[3];  // the third is 16 times the first
};

// Every input the benchmarks run, in the order of the report.
std::span<const Workload> workloads();

// At most `bytes` bytes of the input of that kind, and as many as fit:
// names end at a line end, the other kinds at a whole unit ("a", " a",
// ".a" or "a\u0301").
std::string makeInput(InputKind kind, std::size_t bytes);

}  // namespace bench
