// The console screen buffer on a POSIX terminal: what the process operations tell the terminal
// layer, and the glyph that shows each byte.
#pragma once

#include "host/text.h"
#include "platform/platform.h"

namespace posix {

// Gives the handle that stands for the console input ("CONIN$", the controlling terminal). The
// terminal itself is opened only when the cursor query is sent.
HANDLE UseConsoleInput();

// True for the handle that UseConsoleInput gives.
bool IsConsoleInput(HANDLE handle);

// Closes the console input if it was opened; the drawing still held back is written first.
void CloseConsoleInput();

// Writes the drawing held back and gives the terminal back to other runs: before any other
// write, so that output keeps its order, and at exit.
void FlushDisplay();

// At exit, on every path, the fatal one included: the user's terminal modes back if the cursor
// query had changed them, then the drawing held back.
void EndTerminal();

// The UTF-8 form of a byte's code page 437 glyph: printable, one cell wide, never a byte that a
// terminal acts on (0 shows as a blank).
Text Cp437Glyph(unsigned char byte);

}  // namespace posix
