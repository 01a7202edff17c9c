// Start-up choice of the handles behind the two output channels, and the console modes.
#pragma once

#include "platform/platform.h"

namespace tavrix {

// Reads the standard handles, opens "CONIN$", picks the display handle, sets the console modes,
// installs ControlHandler and makes sure the cursor is visible.
void SetUpConsole();

// Takes over the parent's standard handles when the start-up record says STARTF_USESTDHANDLES;
// the display handle stays as SetUpConsole chose it.
void ApplyStartupHandles(const STARTUPINFOA& startup);

}  // namespace tavrix
