// The screen-buffer operations on a POSIX terminal, rendered as VT sequences where the terminal
// answered the cursor query and as plain lines where it did not. Cells are drawn with each byte
// as its code page 437 glyph in UTF-8 and held back in the terminal's drawing, so that a screen
// reaches the terminal in one write.
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "platform_posix/glyphs.h"
#include "platform_posix/terminal.h"

namespace {

using posix::AppendGlyph;
using posix::Drawing;
using posix::LineFeed;

// VT: the sequence that puts the terminal's cursor at a cell.
void AppendMove(tavrix::Text& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// VT: the colours of a console attribute (bits 0-3 foreground, 4-7 background, each blue, green,
// red and intensity), after a reset of every other rendition.
void AppendColours(tavrix::Text& out, WORD attribute) {
  auto ansi = [](int colour) { return (colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2; };
  int foreground = attribute & 0xF, background = (attribute >> 4) & 0xF;
  out += "\x1b[0;" + std::to_string((foreground & 8 ? 90 : 30) + ansi(foreground)) + ';' +
         std::to_string((background & 8 ? 100 : 40) + ansi(background)) + 'm';
}

// Plain lines: moves the terminal's cursor forward to a cell with line ends and blanks; a cell
// behind it cannot be reached and leaves it where it is.
void AppendPenMove(posix::Terminal& terminal, tavrix::Text& out, int column, int row) {
  if (row > terminal.pen_y) {
    for (int n = terminal.pen_y; n < row; ++n) out += LineFeed();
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
  SHORT width = static_cast<SHORT>(terminal.width), height = static_cast<SHORT>(terminal.height);
  info->dwSize = {width, height};
  info->dwCursorPosition = {static_cast<SHORT>(terminal.x), static_cast<SHORT>(terminal.y)};
  info->wAttributes = 7;
  info->srWindow = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  info->dwMaximumWindowSize = {width, height};
  return TRUE;
}

// Draws the cells of the region (clipped to the screen and to the source) in place; the cursor
// stays where it was. The region is set to the rectangle actually drawn.
BOOL WriteConsoleOutputA(HANDLE handle, const CHAR_INFO* cells, COORD size, COORD origin,
                         SMALL_RECT* region) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  if (cells == nullptr || region == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  int left = std::max<int>(region->Left, 0), top = std::max<int>(region->Top, 0);
  int right =
      std::min({int{region->Right}, terminal.width - 1, region->Left + size.X - origin.X - 1});
  int bottom =
      std::min({int{region->Bottom}, terminal.height - 1, region->Top + size.Y - origin.Y - 1});
  if (origin.X < 0 || origin.Y < 0) right = left - 1;

  tavrix::Text out;
  for (int row = top; row <= bottom && left <= right; ++row) {
    const CHAR_INFO* line = cells + (origin.Y + row - region->Top) * size.X + origin.X;
    if (terminal.vt) {
      AppendMove(out, left, row);
    } else {
      AppendPenMove(terminal, out, left, row);
      terminal.pen_x += right - left + 1;
    }
    int colours = -1;
    for (int column = left; column <= right; ++column) {
      const CHAR_INFO& cell = line[column - region->Left];
      if (terminal.vt && cell.Attributes != colours) {
        colours = cell.Attributes;
        AppendColours(out, cell.Attributes);
      }
      AppendGlyph(out, static_cast<unsigned char>(cell.Char.AsciiChar));
    }
  }
  if (!out.empty()) Drawing() += out;
  *region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
             static_cast<SHORT>(bottom)};
  return TRUE;
}

// Only what the display needs: the whole screen up one row, the new last row filled. The fill
// is drawn cell by cell: a terminal without back-colour erase would bring the row in blank in
// its own colours.
BOOL ScrollConsoleScreenBufferA(HANDLE handle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  if (scroll == nullptr || fill == nullptr || clip != nullptr || scroll->Left != 0 ||
      scroll->Top != 1 || scroll->Right != terminal.width - 1 ||
      scroll->Bottom != terminal.height - 1 || destination.X != 0 || destination.Y != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!terminal.vt) {
    // The page is endless: only the terminal's cursor is one row nearer the top.
    if (terminal.pen_y > 0) --terminal.pen_y;
    return TRUE;
  }
  tavrix::Text& out = Drawing();
  AppendMove(out, 0, terminal.height - 1);
  out += '\n';
  AppendMove(out, 0, terminal.height - 1);
  AppendColours(out, fill->Attributes);
  tavrix::Text glyph;
  AppendGlyph(glyph, static_cast<unsigned char>(fill->Char.AsciiChar));
  for (int column = 0; column < terminal.width; ++column) out += glyph;
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE handle, COORD position) {
  posix::Terminal* found = posix::TerminalOf(handle);
  if (found == nullptr) return FALSE;
  posix::Terminal& terminal = *found;
  if (position.X < 0 || position.Y < 0 || position.X >= terminal.width ||
      position.Y >= terminal.height) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  terminal.x = position.X;
  terminal.y = position.Y;
  // VT: the move itself is made once, when the drawing is written.
  tavrix::Text& out = Drawing();
  if (!terminal.vt) AppendPenMove(terminal, out, terminal.x, terminal.y);
  return TRUE;
}

}  // namespace os
