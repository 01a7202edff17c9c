#include "base/decimal_text.h"

#include <cstring>

namespace tavrix {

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

// Eight digits of a value below 10^8, leading zeros included: the value over 10^6 in fixed point
// with 48 fraction bits, each pair the integer part as the fraction is multiplied by 100. The
// fraction's excess over the true one stays below 2^27 / 2^48, less than the 10^-6 that would
// change a digit.
inline void PutEight(std::uint32_t value, char* out) {
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 48) - 1;
  std::uint64_t fixed = std::uint64_t{value} * 281474977;  // 2^48 / 10^6, rounded up
  PutPair(static_cast<std::uint32_t>(fixed >> 48), out);
  for (int pair = 1; pair < 4; ++pair) {
    fixed = (fixed & kFraction) * 100;
    PutPair(static_cast<std::uint32_t>(fixed >> 48), out + 2 * pair);
  }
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

// See PutDecimalDigits; inline here so that PutDecimalLines runs it without a call.
inline int PutDigits(std::uint32_t value, char* out) {
  if (value < 10000) return PutUpToFour(value, out);
  if (value < 100000000) {
    int head = PutUpToFour(value / 10000, out);
    PutFour(value % 10000, out + head);
    return head + 4;
  }
  // 9 or 10 digits: a head of 1 or 2, then eight. A head of one digit is written from the middle
  // of its pair, with the next pair's first digit after it, which the eight overwrite.
  // The count by arithmetic, not a branch: 9 and 10 digits alternate at random in a list.
  const std::uint32_t head = value / 100000000;
  const std::uint32_t two_digit_head = static_cast<std::uint32_t>(value >= 1000000000);
  const int count = 9 + static_cast<int>(two_digit_head);
  std::memcpy(out, kPairs.digits + 2 * head + 1 - two_digit_head, 2);
  PutEight(value % 100000000, out + count - 8);
  return count;
}

template <std::size_t kSize>
char* PutLines(const std::uint32_t* values, std::size_t count, const char* line_end, char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    if (values[i] != 0) out += PutDigits(values[i], out);
    std::memcpy(out, line_end, kSize);
    out += kSize;
  }
  return out;
}

template <std::size_t kSize>
char* PutPairLines(const std::uint32_t* values, std::size_t count, const char* line_end,
                   char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out += PutDigits(values[2 * i], out);
    *out++ = ' ';
    out += PutDigits(values[2 * i + 1], out);
    std::memcpy(out, line_end, kSize);
    out += kSize;
  }
  return out;
}

}  // namespace

// The count is decided by comparisons and the digits come in pairs from the table: no loop over
// the digits' count, and the common 9 and 10 digits without a division per digit.
int PutDecimalDigits(std::uint32_t value, char* out) { return PutDigits(value, out); }

char* PutDecimalLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                      char* out) {
  // The line end's size a constant in each loop, so that its copy is a plain store.
  if (line_end.size() == 1) return PutLines<1>(values, count, line_end.data(), out);
  if (line_end.size() == 2) return PutLines<2>(values, count, line_end.data(), out);
  for (std::size_t i = 0; i < count; ++i) {
    if (values[i] != 0) out += PutDigits(values[i], out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

char* PutDecimalPairLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                          char* out) {
  if (line_end.size() == 1) return PutPairLines<1>(values, count, line_end.data(), out);
  if (line_end.size() == 2) return PutPairLines<2>(values, count, line_end.data(), out);
  for (std::size_t i = 0; i < count; ++i) {
    out += PutDigits(values[2 * i], out);
    *out++ = ' ';
    out += PutDigits(values[2 * i + 1], out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

Text DecimalText(std::uint32_t value) {
  char digits[kMostDecimalDigits];
  return Text(digits, static_cast<std::size_t>(PutDecimalDigits(value, digits)));
}

}  // namespace tavrix
