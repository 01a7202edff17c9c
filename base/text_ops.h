// Byte-exact text operations of the main flow; positions count from 1, no locale is involved.
#pragma once

#include <cstddef>

#include "base/text.h"

namespace tavrix {

// ASCII a-z to A-Z, and seven code page 437 lower-case letters to their capitals.
Text UpperCase(const Text& text);

// At most count bytes from position start on; empty when start lies beyond the end.
Text Slice(const Text& text, std::size_t start, std::size_t count);

// Removes every blank (byte 32) at the end; tabs and other bytes stay.
Text RemoveTrailingBlanks(const Text& text);

// The position of the first occurrence of pattern in text, or 0 when there is none.
std::size_t Search(const Text& text, const Text& pattern);

}  // namespace tavrix
