#include "base/decimal_text.h"

#include <cstring>

namespace {

// "00" to "99": two digits from one look-up.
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

// Two digits of a value below 100.
inline void PutPair(std::uint32_t value, char* out) {
  std::memcpy(out, kPairs.digits + 2 * value, 2);
}

// Four digits of a value below 10,000, leading zeros included.
inline void PutFour(std::uint32_t value, char* out) {
  PutPair(value / 100, out);
  PutPair(value % 100, out + 2);
}

// The 1 to 4 digits of a value below 10,000; gives their count.
inline int PutUpToFour(std::uint32_t value, char* out) {
  if (value < 100) {
    if (value < 10) {
      out[0] = static_cast<char>('0' + value);
      return 1;
    }
    PutPair(value, out);
    return 2;
  }
  if (value < 1000) {
    out[0] = static_cast<char>('0' + value / 100);
    PutPair(value % 100, out + 1);
    return 3;
  }
  PutFour(value, out);
  return 4;
}

}  // namespace

// The count is decided by comparisons and the digits come in pairs from the table, each pair by
// a division by a constant: no loop, and the common 9 and 10 digits in a few independent steps.
int PutDecimalDigits(std::uint32_t value, char* out) {
  if (value < 10000) return PutUpToFour(value, out);
  if (value < 100000000) {
    int head = PutUpToFour(value / 10000, out);
    PutFour(value % 10000, out + head);
    return head + 4;
  }
  // 9 or 10 digits: a head of 1 or 2, then eight.
  const std::uint32_t head = value / 100000000;
  const std::uint32_t low = value % 100000000;
  int count;
  if (head < 10) {
    out[0] = static_cast<char>('0' + head);
    count = 1;
  } else {
    PutPair(head, out);
    count = 2;
  }
  PutFour(low / 10000, out + count);
  PutFour(low % 10000, out + count + 4);
  return count + 8;
}

Text DecimalText(std::uint32_t value) {
  char digits[kMostDecimalDigits];
  return Text(digits, static_cast<std::size_t>(PutDecimalDigits(value, digits)));
}
