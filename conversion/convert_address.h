// Dotted IPv4 address to its 32-bit value.
#pragma once

#include <cstdint>

#include "base/text.h"

// The value of an address of four fields separated by three points, each read with ReadNumber and
// rounded (ties to even) to 0..255; 0 when the address is not valid (and for 0.0.0.0).
std::uint32_t ConvertAddress(const Text& address);
