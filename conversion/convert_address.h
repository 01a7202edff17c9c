// Dotted IPv4 address to its 32-bit value.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

// The value of an address of four fields separated by three points, each read with ReadNumber and
// rounded (ties to even) to 0..255; 0 when the address is not valid (and for 0.0.0.0). Takes a
// Text or a view into one alike (a list line in its read block), with the same result.
//
// Relies on the numeric mode (base/numeric_mode.h) being in force, as the tool's start-up sets it:
// x87 precision at 64 bits and rounding to nearest even. Other precisions or roundings give other
// numbers for fields that need the floating point (35e-1 is 4 under the mode, 3 under truncation).
// A program other than the tool calls LoadNumericMode() first; the x87 unit's state at a Linux
// process's start already is the mode in these respects, the Windows C run-time's is not.
std::uint32_t ConvertAddress(std::string_view address);
