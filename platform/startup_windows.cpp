#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/startup.hpp"

namespace platform {
namespace {

BOOL WINAPI onConsoleEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    ExitProcess(kInterruptExitStatus);
  }
  // Closing the console, logoff and shutdown go on to the system's default.
  return FALSE;
}

// Runs during static initialisation. The platform layer is linked as object
// files, so this initialiser cannot be dropped by the linker. Writes to a pipe
// whose reader has gone simply fail on Windows: there is no signal to ignore.
[[maybe_unused]] const bool installed =
    SetConsoleCtrlHandler(onConsoleEvent, TRUE) != 0;

}  // namespace
}  // namespace platform
