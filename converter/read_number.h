// The lenient number reader behind every address field.
#pragma once

#include "host/text.h"

static_assert(sizeof(long double) >= 10, "long double is not the 80-bit extended type");

// Reads a number from the start of the text: blanks in front, a sign, a decimal mantissa with an
// exponent, or a based integer after "&"; whatever follows the number is ignored. A text without
// a number gives 0. Never fails.
long double ReadNumber(const Text& text);
