// The cursor query: the terminal is asked once where its cursor is, on the console input (the
// controlling terminal, opened only to be asked), with line input and echo off just for the
// query and the signals that would end the process held meanwhile.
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
// foreground (a background process changing its modes would be stopped), and not in a pipeline
// (standard input or output a pipe), whose other programs may save the modes meanwhile.
bool CanAsk(int fd);

// What the terminal answered: its size, read during the query, and the cursor, counted from 0.
struct CursorAnswer {
  int width;
  int height;
  int column;
  int row;
};

// Takes the terminal's turn and asks for the cursor; false when the turn or the answer does not
// come in time, keys typed ahead wait to be read, nothing could be given back to the terminal's
// input, the terminal has no size or changed it during the wait, or a mode it reports (origin,
// insert) would put the drawing elsewhere. The turn, once taken, is kept: the caller gives it
// back when its drawing is written. When it gives true, the query stays under way until
// FinishCursorQuery, called once the drawing is written.
bool AskCursor(int fd, CursorAnswer* answer);

// Ends the query if it is under way: the keys typed during the wait go back to the terminal's
// input (echoed, since they were never shown), and the user's modes come back where the terminal
// still holds the query's. On every way out, the fatal one included.
void FinishCursorQuery();

}  // namespace posix
