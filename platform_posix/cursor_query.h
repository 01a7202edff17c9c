// The cursor query: the terminal is asked once where its cursor is, on the console input (the
// controlling terminal, opened only to be asked), with line input and echo off just for the
// query and the signals that would end or stop the process held meanwhile.
#pragma once

#include "platform/platform.h"

namespace posix {

// Gives the handle that stands for the console input ("CONIN$", the controlling terminal). The
// terminal itself is opened only when the cursor query is sent.
HANDLE UseConsoleInput();

// True for the handle that UseConsoleInput gives.
bool IsConsoleInput(HANDLE handle);

// Closes the console input if it was opened.
void CloseConsoleInput();

// True when the terminal behind the descriptor can be asked for its cursor: it understands VT
// sequences, it is the controlling terminal that the console input reads, the tool runs in its
// foreground (a background process changing its modes would be stopped), and it has a size,
// which is given.
bool CanAsk(int fd, int* width, int* height);

// Takes the terminal's turn and asks for the cursor, counted from 0; false when the turn or the
// answer does not come in time, or keys typed ahead wait to be read. The turn, once taken, is
// kept: the caller gives it back when its drawing is written.
bool AskCursor(int fd, int* column, int* row);

// Puts the user's modes back on the console input if the query changed them: on every way out,
// the fatal one included.
void RestoreUserModes();

}  // namespace posix
