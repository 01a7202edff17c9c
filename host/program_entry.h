// The start and the end of the process.
#pragma once

#include "platform/platform.h"

// The process entry: start-up in its fixed order, one RunConverter, the exit sequence.
[[noreturn]] void WINAPI ProgramEntry();

// Ends the process at once with the fatal status 255, writing nothing and releasing nothing: the
// end of a run that met memory exhaustion or a text too long for a string.
[[noreturn]] void FatalFailure();

// Claims Ctrl+C, Ctrl+Break and the closing of the console (1); leaves every other event to the
// system (0). Touches no state.
BOOL WINAPI ControlHandler(DWORD event);
