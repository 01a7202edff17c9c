// The handler of console control events that the console set-up installs.
#pragma once

#include "platform/platform.h"

namespace tavrix {

// Claims Ctrl+C, Ctrl+Break and the closing of the console (1); leaves every other event to the
// system (0). Touches no state.
BOOL WINAPI ControlHandler(DWORD event);

}  // namespace tavrix
