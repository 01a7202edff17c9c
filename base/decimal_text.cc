#include "base/decimal_text.h"

#include <cstring>

namespace {

// Digits from the least significant one, filled in from the end of the buffer; gives where the
// first digit stands.
int FillDigits(std::uint32_t value, char (&digits)[kMostDecimalDigits]) {
  int start = kMostDecimalDigits;
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return start;
}

}  // namespace

Text DecimalText(std::uint32_t value) {
  char digits[kMostDecimalDigits];
  int start = FillDigits(value, digits);
  return Text(digits + start, static_cast<std::size_t>(kMostDecimalDigits - start));
}

int PutDecimalDigits(std::uint32_t value, char* out) {
  char digits[kMostDecimalDigits];
  int start = FillDigits(value, digits);
  int count = kMostDecimalDigits - start;
  std::memcpy(out, digits + start, static_cast<std::size_t>(count));
  return count;
}
