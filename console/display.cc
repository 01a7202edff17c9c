/*
 * Writes text as character cells straight into the screen buffer and moves the cursor itself. Each
 * operation rereads the buffer's size and cursor through ReadScreen and does nothing when that
 * fails. Filling the last cell of the last row does not scroll at once: scroll_pending carries the
 * owed scroll over to the next text or line end, and PlaceCursor cancels it.
 */
#include "console/display.h"

#include <algorithm>
#include <cstddef>

#include "console/host_state.h"
#include "platform/platform.h"

namespace tavrix {

namespace {

constexpr std::size_t kStagingCells = 256;
// Must not exceed kStagingCells, since a chunk is built whole in the staging array.
constexpr int kMaxChunk = 255;
constexpr char kBlank = ' ';

// The last look at the display handle found no console; see DisplayFoundConsole.
bool console_missing = false;

// The buffer's size and cursor, read afresh; false when the display handle is not a console.
bool ReadScreen(CONSOLE_SCREEN_BUFFER_INFO& info) {
  bool read = os::GetConsoleScreenBufferInfo(host_state.display_handle, &info) != 0;
  // Set on each look, so a later successful one clears an earlier miss.
  console_missing = !read;
  return read;
}

}  // namespace

void ResetDisplayState() {
  display_state = kInitialDisplayState;
  console_missing = false;
}

bool DisplayFoundConsole() { return !console_missing; }

void DisplayText(const Text& text) {
  if (text.empty()) return;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(info)) return;
  const int width = info.dwSize.X;
  const int height = info.dwSize.Y;
  int x = info.dwCursorPosition.X;
  int y = info.dwCursorPosition.Y;
  // A cursor outside the buffer leaves no cell to write to (and no room that could ever grow).
  if (x < 0 || y < 0 || x >= width || y >= height) return;

  const WORD attribute = DisplayAttribute();
  CHAR_INFO staging[kStagingCells];
  std::size_t next = 0;
  while (next < text.size()) {
    // Scrolling only when more text follows keeps the top row in view after a text that just fills
    // the last row.
    if (display_state.scroll_pending) {
      display_state.scroll_pending = false;
      ScrollDisplay();
    }
    // A chunk stays within one row: at column 70 of 80, 100 bytes go out as 10, 80 and 10. As x is
    // below width, count is at least 1 and the loop advances.
    const int count = static_cast<int>(
        std::min<std::size_t>({text.size() - next, static_cast<std::size_t>(width - x),
                               static_cast<std::size_t>(kMaxChunk)}));
    for (int i = 0; i < count; ++i) {
      // AsciiChar covers only part of the union, so the whole is cleared first.
      staging[i].Char.UnicodeChar = 0;
      staging[i].Char.AsciiChar = text[next + i];
      staging[i].Attributes = attribute;
    }
    SMALL_RECT region = {static_cast<SHORT>(x), static_cast<SHORT>(y),
                         static_cast<SHORT>(x + count - 1), static_cast<SHORT>(y)};
    os::WriteConsoleOutputA(host_state.display_handle, staging, COORD{static_cast<SHORT>(count), 1},
                            COORD{0, 0}, &region);
    next += count;
    x += count;
    if (x == width) {
      x = 0;
      if (y + 1 < height) {
        ++y;
      } else {
        display_state.scroll_pending = true;
      }
    }
  }
  // The cursor move must not cancel a scroll that the last chunk left pending.
  const bool pending = display_state.scroll_pending;
  // x and y count from 0, PlaceCursor from 1.
  PlaceCursor(x + 1, y + 1);
  display_state.scroll_pending = pending;
}

void DisplayLineEnd() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(info)) return;
  const int height = info.dwSize.Y;
  const int y = info.dwCursorPosition.Y;
  if (y + 1 < height) {
    PlaceCursor(1, y + 2);
    return;
  }
  // The owed scroll comes on top of the line end's own, so a text that fills its row is followed
  // by a blank row here too, as it is higher up, where the wrap has already moved the cursor down.
  if (display_state.scroll_pending) {
    display_state.scroll_pending = false;
    ScrollDisplay();
  }
  ScrollDisplay();
  PlaceCursor(1, height);
}

void ScrollDisplay() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(info)) return;
  // Row 1 and below move to row 0, overwriting the top row; the vacated last row takes the fill.
  const SMALL_RECT rows = {0, 1, static_cast<SHORT>(info.dwSize.X - 1),
                           static_cast<SHORT>(info.dwSize.Y - 1)};
  CHAR_INFO fill;
  fill.Char.UnicodeChar = 0;
  fill.Char.AsciiChar = kBlank;
  fill.Attributes = DisplayAttribute();
  os::ScrollConsoleScreenBufferA(host_state.display_handle, &rows, nullptr, COORD{0, 0}, &fill);
}

void PlaceCursor(int column, int row) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!ReadScreen(info)) return;
  if (column < 1 || column > info.dwSize.X) column = info.dwCursorPosition.X + 1;
  if (row < 1 || row > info.dwSize.Y) row = info.dwCursorPosition.Y + 1;
  os::SetConsoleCursorPosition(host_state.display_handle,
                               COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(row - 1)});
  display_state.scroll_pending = false;
}

void DisplayLine(const Text& text) {
  DisplayText(text);
  DisplayLineEnd();
}

}  // namespace tavrix
