#include "base/decimal_text.h"

Text DecimalText(std::uint32_t value) {
  // Digits from the least significant one, filled in from the end of the buffer.
  char digits[11];
  int start = sizeof digits;
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return Text(digits + start, sizeof digits - start);
}
