// Dotted IPv4 address to its 32-bit value.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/text.h"

// The value of an address of four fields separated by three points, each read with ReadNumber and
// rounded (ties to even) to 0..255; nothing when the address is not valid. Tells 0.0.0.0 (the
// value 0) from an invalid address. Takes a Text or a view into one alike (a list line in its
// read block), with the same result. The fields' lenient reading works in x87 extended
// precision, rounding to nearest even, as the start-up sets the floating-point unit.
std::optional<std::uint32_t> ReadAddress(std::string_view address);

// ReadAddress's value, or 0 when the address is not valid: 0.0.0.0 reads as not valid too, which
// is what the address argument's callers rely on.
std::uint32_t ConvertAddress(std::string_view address);
