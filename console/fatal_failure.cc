/*
 * Ends the process through ExitProcess, with kExitFatal as its status.
 */
#include "console/fatal_failure.h"

#include "base/exit_status.h"
#include "platform/platform.h"

namespace tavrix {

void FatalFailure() { os::ExitProcess(kExitFatal); }

}  // namespace tavrix
