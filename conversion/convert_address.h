// Dotted IPv4 address to its 32-bit value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"

namespace tavrix {

// The value of an address of four fields separated by three points, each read with ReadNumber and
// rounded (ties to even) to 0..255; nothing when the address is not valid. Tells 0.0.0.0 (the
// value 0) from an invalid address. Takes a Text or a view into one alike (a list line in its
// read block), with the same result.
//
// Relies on the numeric mode (base/numeric_mode.h) being in force, as the tool's start-up sets it:
// x87 precision at 64 bits and rounding to nearest even. Other precisions or roundings give other
// numbers for fields that need the floating point (35e-1 is 4 under the mode, 3 under truncation).
// A program other than the tool calls LoadNumericMode() first; the x87 unit's state at a Linux
// process's start already is the mode in these respects, the Windows C run-time's is not.
std::optional<std::uint32_t> ReadAddress(std::string_view address);

// ReadAddress's value, or 0 when the address is not valid: 0.0.0.0 reads as not valid too, which
// is what the address argument's callers rely on. The same numeric mode applies.
std::uint32_t ConvertAddress(std::string_view address);

}  // namespace tavrix
