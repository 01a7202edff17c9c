#include "base/decimal_text.h"

#include <cstring>

namespace {

// "00" to "99": two digits a division, so that a number takes at most five dependent divisions.
struct DigitPairs {
  char digits[200];
  constexpr DigitPairs() : digits() {
    for (int i = 0; i < 100; ++i) {
      digits[2 * i] = static_cast<char>('0' + i / 10);
      digits[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// The number of decimal digits of the value.
int DigitCount(std::uint32_t value) {
  int count = 1;
  for (std::uint32_t bound = 10; count < kMostDecimalDigits && value >= bound; bound *= 10) ++count;
  return count;
}

}  // namespace

int PutDecimalDigits(std::uint32_t value, char* out) {
  const int count = DigitCount(value);
  // From the least significant pair, filled in from the end.
  char* at = out + count;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, kPairs.digits + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(at - 2, kPairs.digits + 2 * value, 2);
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return count;
}

Text DecimalText(std::uint32_t value) {
  char digits[kMostDecimalDigits];
  return Text(digits, static_cast<std::size_t>(PutDecimalDigits(value, digits)));
}
