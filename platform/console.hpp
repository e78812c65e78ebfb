// Text output to standard output.
//
// print() hands one text to standard output as exactly one write: its bytes,
// unchanged and complete, with nothing added (no separator, no line ending,
// no byte-order mark) and nothing held back, so there is nothing to flush
// when the program ends. A failed or short write is not repeated; the caller
// may ignore the result, and the program does.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Returns the number of bytes written, or -1 when the write failed.
std::ptrdiff_t print(std::string_view text);

}  // namespace platform
