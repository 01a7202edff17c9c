// Plain number lines: 1 to 10 decimal digits ended by LF or CR LF, of a value that fits 32 bits,
// read in one step each. They are the lines on which ReadPlainNumber reads the digits alone (no
// blank, no sign, no more digits), so their value is the integer that the digits spell; any other
// line is left to ReadPlainNumber.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrix {

// The bytes that a reader may look at from a line's start: the longest plain number, its CR and
// its LF.
inline constexpr std::size_t kPlainNumberWindow = 12;

// Reads the plain number line at the start of at, of which kPlainNumberWindow bytes are readable.
// Gives the bytes of the line with its line end, or 0 when the line is not one; *value is its
// value.
std::size_t ReadPlainNumberLine(const char* at, std::uint32_t* value);

// Reads plain number lines one after the other from at on, while at least kPlainNumberWindow
// bytes remain before end, at most most of them; stops at the first line that is not one. Gives
// how many it read, with their values in values; *next is where the next line starts.
std::size_t ReadPlainNumberLines(const char* at, const char* end, std::uint32_t* values,
                                 std::size_t most, const char** next);

}  // namespace tavrix
