// The lenient number reader behind every address field.
#pragma once

#include <limits>
#include <string_view>

namespace tavrix {

// The reader works in the x87 80-bit extended type: a 64-bit significand and a 15-bit exponent.
static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "Tavrix needs long double to be the 80-bit extended type (64-bit significand, "
              "15-bit exponent), as on x86 and x86-64; this target's long double is not");

// Reads a number from the start of the text: blanks in front, a sign, a decimal mantissa with an
// exponent, or a based integer after "&"; whatever follows the number is ignored. A text without
// a number gives 0. Never fails. A view, so that a caller can read a piece of a longer text in
// place; a Text converts to it. Exact only under the numeric mode, as ConvertAddress is.
long double ReadNumber(std::string_view text);

}  // namespace tavrix
