// The console screen buffer on a POSIX terminal: what the process operations tell the terminal
// layer, and the glyph that shows each byte.
#pragma once

#include "host/text.h"

namespace posix {

// Records the console input ("CONIN$", the controlling terminal), which answers the cursor query.
void UseConsoleInput(int fd);

// Forgets a descriptor that is being closed.
void ForgetDescriptor(int fd);

// The UTF-8 form of a byte's code page 437 glyph: printable, one cell wide, never a byte that a
// terminal acts on (0 shows as a blank).
Text Cp437Glyph(unsigned char byte);

}  // namespace posix
