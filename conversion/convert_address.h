// Dotted IPv4 address to its 32-bit value.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

// The value of an address of four fields separated by three points, each read with ReadNumber and
// rounded (ties to even) to 0..255; 0 when the address is not valid (and for 0.0.0.0). Takes a
// Text or a view into one alike (a list line in its read block), with the same result.
std::uint32_t ConvertAddress(std::string_view address);
