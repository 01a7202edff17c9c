// The console screen buffer on a POSIX terminal: the record of the terminal that the display
// draws on, and the drawing held back until it is written in one go. The terminal is never read,
// asked or changed, so its cursor is unknown: the buffer is endless, and the drawing is a stream
// from wherever the cursor stands, the terminal's own auto-wrap carrying a text over its right
// edge. On a VT terminal the stream comes in the console's colours; where TERM is dumb or unset,
// or the run is not in the terminal's foreground, it is plain lines: glyphs, blanks and line ends.
#pragma once

#include "base/text.h"
#include "platform/platform.h"

namespace posix {

// A buffer so wide and so high that no text reaches its edge: the stream's, whose rows are the
// terminal's business.
constexpr int kEndless = 32767;

// The attribute of the buffer's cells: light grey on black, as on a console.
constexpr WORD kBufferAttribute = 7;

struct Terminal {
  bool known;       // the terminal below has been set up
  int fd;           // the descriptor the display draws through
  bool vt;          // it takes VT sequences: the stream is coloured
  bool lf_returns;  // it turns LF into CR LF (onlcr): a line feed also returns the cursor
  int x;            // the cursor, as the display placed it
  int y;
  int pen_x;  // where the stream stands: it only ever moves forward
  int pen_y;
  int colours;  // VT: the attribute in force in the drawing held back; -1 before it begins
};

// The terminal that the display handle stands for, set up on first use; null, with the last
// error set, when the handle is not a terminal.
Terminal* TerminalOf(HANDLE handle);

// Adds bytes to the drawing held back. On a VT terminal a drawing begins with the user's
// renditions pushed (where the terminal keeps a stack of them) and the buffer's colours set.
void AddToDrawing(Terminal& terminal, const tavrix::Text& bytes);

// Writes the drawing held back, in one write, ended on a VT terminal with the renditions given
// back: before any other write of the process, so that output keeps its order, before a read,
// and at exit.
void FlushDisplay();

// What became of the bytes given to WriteWithDrawing.
enum class Together { kNot, kSent, kFailed };

// Before the process's own write of `count` bytes to a descriptor: where that is the terminal
// that the drawing held back is for, the drawing and the bytes go out in one write, the screen
// first (kSent, or kFailed with errno set); anywhere else the drawing is written alone and the
// bytes are left to the caller (kNot).
Together WriteWithDrawing(int fd, const char* bytes, std::size_t count);

}  // namespace posix
