// Decimal digits of an unsigned number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace tavrix {

// The digits, most significant first, no sign, blank or separator: "0" to "4294967295".
Text DecimalText(std::uint32_t value);

// The most digits that a value has.
inline constexpr int kMostDecimalDigits = 10;

// The same digits written at out, which has room for kMostDecimalDigits; gives their count.
int PutDecimalDigits(std::uint32_t value, char* out);

// Many values, each as its digits (none for 0) and the line end, from out on; gives the end of
// what it wrote, at most count times kMostDecimalDigits + line_end.size() bytes.
char* PutDecimalLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                      char* out);

// Pairs of values, each line the first's digits, a blank and the second's (0 as "0"), and the line
// end, from out on; values holds the pairs one after the other. Gives the end of what it wrote, at
// most count times 2 * kMostDecimalDigits + 1 + line_end.size() bytes.
char* PutDecimalPairLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                          char* out);

}  // namespace tavrix
