// The start and the end of the process.
#pragma once

#include "host/platform.h"

// The process entry: start-up in its fixed order, one RunConverter, the exit sequence.
[[noreturn]] void WINAPI ProgramEntry();

// Claims Ctrl+C, Ctrl+Break and the closing of the console (1); leaves every other event to the
// system (0). Touches no state.
BOOL WINAPI ControlHandler(DWORD event);
