// A 32-bit value written back in dotted form: the number-to-address direction.
#pragma once

#include <cstdint>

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

}  // namespace tavrix
