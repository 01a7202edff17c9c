// A 32-bit value written back in dotted form: the number-to-address direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace tavrix {

// The longest dotted form, "255.255.255.255".
inline constexpr int kLongestDottedAddress = 15;

// The four bytes of the value, most significant first, in decimal without leading zeros, joined
// by points ("0.0.0.0" to "255.255.255.255"), written at out, which has room for
// kLongestDottedAddress; gives their count.
int PutDottedAddress(std::uint32_t value, char* out);

// The same as a Text.
Text DottedAddress(std::uint32_t value);

// Many values, each in dotted form and the line end, from out on; gives the end of what it wrote,
// at most count times kLongestDottedAddress + line_end.size() bytes, of which it may fill more
// than it gives (up to 16 bytes from a line's start).
char* PutDottedLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                     char* out);

}  // namespace tavrix
