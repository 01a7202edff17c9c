// The tool's three directions: an address to its number, a number to its dotted form, an address
// block to its first and last numbers; chosen by the mode word that stands where the address would.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/decimal_text.h"
#include "base/text.h"

namespace tavrix {

enum class Mode { kAddress, kNumber, kBlock };

// The mode that a mode word names: "/r" (number to address) or "/c" (block to range), in either
// case, with "/" or "-" first, the two characters alone; kAddress for any other argument.
Mode ModeOfWord(const Text& argument);

// The longest converted text of any mode: a block's two numbers and the blank between them.
inline constexpr std::size_t kLongestConverted = 2 * kMostDecimalDigits + 1;

// An address's number in decimal, written at out; 0 bytes when the address is not valid
// (0.0.0.0 included). The address list's step for plain addresses.
std::size_t PutAddressNumber(std::string_view address, char* out);

// The operand converted in the mode and written at out, which has room for kLongestConverted:
// an address's number, a number's dotted form, or a block's first and last numbers with one blank
// between; gives the count of bytes, 0 when the operand is not valid.
std::size_t PutConverted(Mode mode, std::string_view operand, char* out);

// The console's message for an operand that is not valid in the mode.
const char* InvalidMessage(Mode mode);

}  // namespace tavrix
