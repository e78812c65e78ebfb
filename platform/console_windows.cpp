#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "platform/console.hpp"

namespace platform {
namespace {

struct StandardOutput {
  HANDLE handle;  // nullptr when there is no usable standard output
  bool console;   // an interactive console, written to in UTF-16
};

// Looked at once, during static initialisation, before main() runs.
// GetConsoleMode is the test for a console: _isatty is also true for NUL.
const StandardOutput output = [] {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
  DWORD mode;
  return StandardOutput{handle,
                        handle != nullptr && GetConsoleMode(handle, &mode)};
}();

// A console takes characters, not bytes: the UTF-8 text goes to it as UTF-16,
// so that it shows the same whatever the console's code page.
std::ptrdiff_t writeConsole(std::string_view text) {
  if (text.empty()) return 0;
  if (text.size() > INT_MAX) return -1;
  const int size = static_cast<int>(text.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  if (units <= 0) return -1;
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), units);
  DWORD written = 0;
  if (!WriteConsoleW(output.handle, wide.data(), static_cast<DWORD>(units),
                     &written, nullptr)) {
    return -1;
  }
  if (written == static_cast<DWORD>(units)) return size;
  // Only some of the text went out: count its bytes.
  return WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(written),
                             nullptr, 0, nullptr, nullptr);
}

}  // namespace

std::ptrdiff_t print(std::string_view text) {
  if (output.handle == nullptr) return -1;
  if (output.console) return writeConsole(text);
  // Files and pipes get the bytes as they are: no CRT text mode, no stdio.
  // On a 32-bit build a size_t fits a DWORD; elsewhere a longer text is
  // cut short, as a short write.
  const DWORD size =
      static_cast<DWORD>(std::min<std::size_t>(text.size(), MAXDWORD));
  DWORD written = 0;
  if (!WriteFile(output.handle, text.data(), size, &written, nullptr)) {
    return -1;
  }
  return written;
}

}  // namespace platform
