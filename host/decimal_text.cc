#include "host/decimal_text.h"

Text DecimalText(std::uint32_t value) {
  // One leading sign position, a blank for every unsigned value, then dropped.
  char digits[11];
  int start = sizeof digits;
  do {
    digits[--start] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return Text(digits + start, sizeof digits - start);
}
