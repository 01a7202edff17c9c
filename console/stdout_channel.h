// The standard output channel: the bytes of a text and a line end, written to the output handle.
#pragma once

#include <cstddef>

#include "base/text.h"

namespace tavrix {

// The platform's line end, written after the text by StdoutLine.
#ifdef _WIN32
inline constexpr char kLineEnd[] = "\r\n";
#else
inline constexpr char kLineEnd[] = "\n";
#endif

// Writes the text's bytes with one WriteFile call; nothing for the empty Text. A write that
// fails with last-error 7, 9 or 10 ends the process through FatalFailure.
void StdoutText(const Text& text);

// Writes count bytes with one WriteFile call under the same rules as StdoutText: a block of list
// output. False when the write failed or came up short (StdoutLost is then true too).
bool StdoutBlock(const char* bytes, std::size_t count);

// StdoutText, then the platform's line end (CR LF on Windows, LF elsewhere) in a write of its own.
void StdoutLine(const Text& text);

// True once any write on this channel has failed or come up short; the process then ends with
// exit status 1, so that a script does not take a lost number for success.
bool StdoutLost();

// Forgets any earlier failed write, as at process start (for tests that run several cases).
void ResetStdoutLost();

}  // namespace tavrix
