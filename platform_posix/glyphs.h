// The glyph that shows each byte on a terminal: its code page 437 character, in UTF-8.
#pragma once

#include "base/text.h"

namespace posix {

// Appends the UTF-8 form of a byte's code page 437 glyph: printable, one cell wide, never a byte
// that a terminal acts on (0 shows as a blank).
void AppendGlyph(tavrix::Text& out, unsigned char byte);

// The same glyph as a Text of its own.
tavrix::Text Cp437Glyph(unsigned char byte);

}  // namespace posix
