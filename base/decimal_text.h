// Decimal digits of an unsigned number.
#pragma once

#include <cstdint>

#include "base/text.h"

// The digits, most significant first, no sign, blank or separator: "0" to "4294967295".
Text DecimalText(std::uint32_t value);

// The most digits that a value has.
inline constexpr int kMostDecimalDigits = 10;

// The same digits written at out, which has room for kMostDecimalDigits; gives their count.
int PutDecimalDigits(std::uint32_t value, char* out);
