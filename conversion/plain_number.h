// A plain decimal number, strictly read: the number of a number-to-address run, a block's prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrix {

// The value of decimal digits with blanks (space, tab) allowed before and after them and leading
// zeros allowed; nothing when the text holds anything else (a sign, a point, an exponent, a
// second number), no digit at all, or a value above largest.
std::optional<std::uint32_t> ReadPlainNumber(std::string_view text, std::uint32_t largest);

}  // namespace tavrix
