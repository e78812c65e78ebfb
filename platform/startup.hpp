// Process start-up.
//
// Linking the platform layer installs, before main() runs, the process-wide
// behaviour the program relies on; main() calls nothing for it:
//  - an interrupt from the terminal or console ends the process at once with
//    kInterruptExitStatus, printing nothing;
//  - a write to a pipe whose reader has gone fails instead of killing the
//    process, so the run goes on and ends normally.
// Returning from main() ends the process with status 0.
#pragma once

namespace platform {

inline constexpr int kInterruptExitStatus = 2;

}  // namespace platform
