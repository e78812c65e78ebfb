#include <signal.h>
#include <unistd.h>

#include "platform/startup.hpp"

namespace platform {
namespace {

void onInterrupt(int) { _exit(kInterruptExitStatus); }

// Runs during static initialisation. The platform layer is linked as object
// files, so this initialiser cannot be dropped by the linker.
[[maybe_unused]] const bool installed = [] {
  struct sigaction action = {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  return true;
}();

}  // namespace
}  // namespace platform
