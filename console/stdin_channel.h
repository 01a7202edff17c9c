// The standard input channel: blocks of bytes read from the input handle, for the address list.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrix {

// Reads the next block of standard input, at most size bytes, waiting until some are there; gives
// their count, or 0 at the end of input and after a failed read (StdinFailed then tells which).
// The end of a pipe counts as the end of input. On a console, the first read puts line input,
// echo and processed input back on, so that typed lines echo and edit as usual; a line that begins
// with Ctrl+Z ends the input there. The first read also gives the interrupt keys back their
// usual meaning: from then on Ctrl+C ends the process, as the platform ends one.
std::size_t StdinRead(char* buffer, std::size_t size);

// True once a read of standard input has failed; the process then ends with exit status 1, so that
// a script does not take a list cut short for a whole one.
bool StdinFailed();

// Standard input as a regular file, read at offsets on several threads: where the reads start
// (the handle's read place) and how many bytes the file holds from there, taken once. False, and
// nothing changed, when it is no regular file. Prepares the input as the first StdinRead does, and
// holds the error mode that shows no box until CloseStdinFile, for the reads of every thread.
bool OpenStdinFile(std::uint64_t* start, std::uint64_t* size);

// Reads at most size bytes at the offset, on any thread; gives their count, 0 at the file's end
// and after a failed read (StdinFailed then tells which).
std::size_t StdinReadAt(std::uint64_t offset, char* buffer, std::size_t size);

// Puts the handle's read place at `end`, where a reader from the start would have left it, and the
// error mode back.
void CloseStdinFile(std::uint64_t end);

// Forgets any earlier failure and the console's set-up, as at process start (for tests that run
// several cases).
void ResetStdin();

}  // namespace tavrix
