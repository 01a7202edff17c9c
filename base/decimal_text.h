// Decimal digits of an unsigned number.
#pragma once

#include <cstdint>

#include "base/text.h"

// The digits, most significant first, no sign, blank or separator: "0" to "4294967295".
Text DecimalText(std::uint32_t value);
