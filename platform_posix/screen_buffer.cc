// The screen-buffer operations on a POSIX terminal, drawn as a stream from wherever the
// terminal's cursor stands: the buffer is endless, so the display never breaks a row or scrolls,
// and the terminal's own auto-wrap and line feeds place the text. Cells are drawn with each byte
// as its code page 437 glyph in UTF-8, in their colours on a VT terminal, and held back in the
// terminal's drawing, so that a screen reaches the terminal in one write.
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "platform_posix/glyphs.h"
#include "platform_posix/terminal.h"

namespace {

// Before a line feed on a VT terminal: a blank and a backspace. After a text that ended exactly
// at the right edge the terminal holds its wrap pending; the blank then goes to column 0 of the
// next row and the backspace comes back to it, so that the line feed leaves one empty row, as a
// console's cursor, which moves on at once, does. Anywhere else the blank lands on the cell right
// after the text and the line feed that follows takes the cursor on.
constexpr char kEdgeProbe[] = " \b";

// VT: the colours of a console attribute (bits 0-3 foreground, 4-7 background, each blue, green,
// red and intensity), after a reset of every other rendition.
void AppendColours(tavrix::Text& out, WORD attribute) {
  auto ansi = [](int colour) { return (colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2; };
  int foreground = attribute & 0xF, background = (attribute >> 4) & 0xF;
  out += "\x1b[0;" + std::to_string((foreground & 8 ? 90 : 30) + ansi(foreground)) + ';' +
         std::to_string((background & 8 ? 100 : 40) + ansi(background)) + 'm';
}

// VT: the colours of the attribute, unless they are in force already.
void UseColours(posix::Terminal& terminal, tavrix::Text& out, WORD attribute) {
  if (!terminal.vt || terminal.colours == attribute) return;
  AppendColours(out, attribute);
  terminal.colours = attribute;
}

// Moves the stream forward to a cell with line ends and blanks; a cell behind it cannot be
// reached and leaves it where it is. A line end on a VT terminal is made in the colours in force
// (the buffer's, when nothing else is), so that a row the terminal scrolls in is blank in them
// where it erases with the current background, and it takes a text that ended at the right edge
// on to the next row first (kEdgeProbe).
void AppendPenMove(posix::Terminal& terminal, tavrix::Text& out, int column, int row) {
  if (row > terminal.pen_y) {
    if (terminal.colours < 0) UseColours(terminal, out, posix::kBufferAttribute);
    const char* line_feed = terminal.lf_returns ? "\n" : "\r\n";
    for (int n = terminal.pen_y; n < row; ++n) {
      if (terminal.vt) out += kEdgeProbe;
      out += line_feed;
    }
    terminal.pen_y = row;
    terminal.pen_x = 0;
  }
  if (row == terminal.pen_y && column > terminal.pen_x) {
    out.append(static_cast<std::size_t>(column - terminal.pen_x), ' ');
    terminal.pen_x = column;
  }
}

bool Fail(DWORD code) {
  os::SetLastError(code);
  return false;
}

}  // namespace

namespace os {

BOOL GetConsoleScreenBufferInfo(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  constexpr SHORT kSize = posix::kEndless;
  info->dwSize = {kSize, kSize};
  info->dwCursorPosition = {static_cast<SHORT>(terminal.x), static_cast<SHORT>(terminal.y)};
  info->wAttributes = posix::kBufferAttribute;
  info->srWindow = {0, 0, kSize - 1, kSize - 1};
  info->dwMaximumWindowSize = {kSize, kSize};
  return TRUE;
}

// Draws the cells of the region (clipped to the buffer and to the source) where the stream
// reaches them; the cursor stays where it was. The region is set to the rectangle drawn.
BOOL WriteConsoleOutputA(HANDLE handle, const CHAR_INFO* cells, COORD size, COORD origin,
                         SMALL_RECT* region) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  if (cells == nullptr || region == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  int left = std::max<int>(region->Left, 0), top = std::max<int>(region->Top, 0);
  int right =
      std::min({int{region->Right}, posix::kEndless - 1, region->Left + size.X - origin.X - 1});
  int bottom =
      std::min({int{region->Bottom}, posix::kEndless - 1, region->Top + size.Y - origin.Y - 1});
  if (origin.X < 0 || origin.Y < 0) right = left - 1;

  tavrix::Text out;
  for (int row = top; row <= bottom && left <= right; ++row) {
    const CHAR_INFO* line = cells + (origin.Y + row - region->Top) * size.X + origin.X;
    AppendPenMove(terminal, out, left, row);
    for (int column = left; column <= right; ++column) {
      const CHAR_INFO& cell = line[column - region->Left];
      UseColours(terminal, out, cell.Attributes);
      posix::AppendGlyph(out, static_cast<unsigned char>(cell.Char.AsciiChar));
    }
    terminal.pen_x += right - left + 1;
  }
  posix::AddToDrawing(terminal, out);
  *region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
             static_cast<SHORT>(bottom)};
  return TRUE;
}

// Only the whole buffer up one row is known; in an endless buffer the display never asks for it,
// and it moves only the stream's row, one nearer the top.
BOOL ScrollConsoleScreenBufferA(HANDLE handle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  if (scroll == nullptr || fill == nullptr || clip != nullptr || scroll->Left != 0 ||
      scroll->Top != 1 || scroll->Right != posix::kEndless - 1 ||
      scroll->Bottom != posix::kEndless - 1 || destination.X != 0 || destination.Y != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (terminal.pen_y > 0) --terminal.pen_y;
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE handle, COORD position) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  if (position.X < 0 || position.Y < 0 || position.X >= posix::kEndless ||
      position.Y >= posix::kEndless) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  terminal.x = position.X;
  terminal.y = position.Y;
  tavrix::Text out;
  AppendPenMove(terminal, out, terminal.x, terminal.y);
  posix::AddToDrawing(terminal, out);
  return TRUE;
}

}  // namespace os
