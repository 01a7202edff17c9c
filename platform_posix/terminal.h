// The console screen buffer on a POSIX terminal: the record of the terminal that the display
// draws on, and the drawing held back until it is written in one go. The buffer is the
// terminal's screen; the cursor is asked for once and then followed by the layer itself. A
// terminal that cannot be asked (TERM dumb or unset, not the controlling terminal, keys typed
// ahead, no answer in time) gets plain lines instead: an endless buffer whose cursor only ever
// moves forward.
#pragma once

#include <sys/types.h>

#include "base/text.h"
#include "platform/platform.h"

namespace posix {

// Plain lines: a buffer so wide and so high that no text reaches its edge.
constexpr int kEndless = 32767;

struct Terminal {
  bool known;       // the terminal below has been set up
  int fd;           // the descriptor the display draws through
  dev_t device;     // the terminal device behind it
  bool vt;          // it answered the cursor query: cells are placed with VT sequences
  bool lf_returns;  // it turns LF into CR LF (onlcr): a line feed also returns the cursor
  int width;
  int height;
  int x;  // the cursor, always within the screen
  int y;
  int pen_x;  // plain lines only: where the terminal's own cursor stands
  int pen_y;
};

// The terminal that the display handle stands for, set up (and asked) on first use; null, with
// the last error set, when the handle is not a terminal.
Terminal* TerminalOf(HANDLE handle);

// The drawing held back, begun on a VT terminal with DECSC (the user's attributes saved, given
// back by DECRC when it is written) and with the terminal's turn taken again if a flush gave it
// away.
tavrix::Text& Drawing();

// What takes the terminal's cursor to column 0 of the next row, scrolling on the last one.
const char* LineFeed();

// Writes the drawing held back and gives the terminal back to other runs: before any other
// write, so that output keeps its order, and at exit.
void FlushDisplay();

// Before the process's own write to a descriptor: the drawing held back goes out first, so that
// output keeps its order. A write to a terminal in whose foreground the run is takes (or keeps)
// that terminal's turn, until the process ends, so that no other run's drawing lands over it.
void BeforeWrite(int fd);

// At exit, on every path, the fatal one included: the drawing held back, then the user's terminal
// modes back if the cursor query had changed them.
void EndTerminal();

}  // namespace posix
