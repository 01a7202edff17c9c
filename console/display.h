// The console display channel: text placed straight into the screen buffer at the cursor, in
// light grey on black, wrapping at the buffer's edge and scrolling at its bottom.
#pragma once

#include "base/text.h"

namespace tavrix {

// The display state before the first display operation: grey on black, no scroll pending.
void ResetDisplayState();

// False when the display channel's last look at its handle found no console, so that what it is
// given now is lost; true before its first look. The screens rely on it: after a line that found
// no console, the next lines would be lost too, so work done only for them (reading the version
// record) can be left out.
bool DisplayFoundConsole();

// Places the text at the cursor, one cell per byte; the cursor ends right after it.
void DisplayText(const Text& text);

// Moves the cursor to column 0 of the next row, scrolling on the last row. Writes nothing.
void DisplayLineEnd();

// Moves the whole buffer up one row; the new last row is blank in the display attribute.
void ScrollDisplay();

// Moves the cursor to a column and row counted from 1 (out-of-range values keep the current
// one) and clears the scroll-pending flag.
void PlaceCursor(int column, int row);

// DisplayText, then DisplayLineEnd.
void DisplayLine(const Text& text);

}  // namespace tavrix
