#include "conversion/read_number.h"

#include <cstddef>
#include <cstdint>

#include "conversion/powers_of_ten.h"

namespace tavrix {

namespace {

using Cursor = const unsigned char*;

// The decimal point beyond which a number counts as too large or too small.
constexpr std::int64_t kPlaceLimit = 4933;
// What a number too large to hold reads as.
constexpr long double kTooLarge = 0x1p127L;
// The largest power of ten that extended precision holds.
constexpr int kLargestPower = 4932;
// Significant digits that the mantissa keeps; later ones only move the point.
constexpr int kKeptDigits = 18;
// The exponent saturates here.
constexpr int kExponentLimit = 9999;

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool IsDecimalDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The value of a digit of any base up to 36: 0-9, then A-Z in either case; 36 for anything else.
unsigned DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 36;
}

long double Signed(bool negative, long double value) { return negative ? -value : value; }

// V read as a two's-complement integer of the given width (at most 64 bits, V below 2^width).
long double TwosComplement(std::uint64_t v, int width) {
  std::uint64_t sign_bit = std::uint64_t{1} << (width - 1);
  if (v < sign_bit) return static_cast<long double>(v);
  // The magnitude 2^width - V, reckoned in unsigned arithmetic: width may be 64.
  std::uint64_t mask = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
  std::uint64_t magnitude = ((~v) & mask) + 1;
  return -static_cast<long double>(magnitude);
}

// An integer in base 16, 8 or 2 after "&"; at points just after the "&".
long double ReadBased(Cursor at, Cursor end) {
  if (at == end) return 0.0L;
  unsigned base = 8;
  int shift = 3;
  switch (*at) {
    case 'H':
    case 'h':
      base = 16, shift = 4, ++at;
      break;
    case 'O':
    case 'o':
    case 'Q':
    case 'q':
      ++at;
      break;
    case 'B':
    case 'b':
      base = 2, shift = 1, ++at;
      break;
    default:  // the character is itself the first octal digit
      break;
  }
  if (at == end || DigitValue(*at) >= base) return 0.0L;

  bool leading_zero = *at == '0';
  std::uint64_t v = DigitValue(*at++);
  for (unsigned digit; at != end && (digit = DigitValue(*at)) < base; ++at) {
    if ((v >> (64 - shift)) != 0) return 0.0L;  // a set bit would leave the 64 bits
    v = (v << shift) | digit;
  }

  auto followed_by = [&](char c, std::size_t offset) {
    return static_cast<std::size_t>(end - at) > offset && at[offset] == c;
  };
  if (followed_by('?', 0)) return v < (std::uint64_t{1} << 63) ? static_cast<long double>(v) : 0.0L;
  if (leading_zero || v > 0xFFFFFFFFu) return TwosComplement(v, 64);
  if (followed_by('&', 0) && followed_by('&', 1)) return static_cast<long double>(v);
  if (v > 0xFFFFu) return TwosComplement(v, 32);
  if (followed_by('&', 0)) return static_cast<long double>(v);
  return TwosComplement(v, 16);
}

// A decimal number with an optional sign, point and exponent; at points at its first character.
long double ReadDecimal(Cursor at, Cursor end) {
  bool negative = false;
  if (at != end && (*at == '+' || *at == '-')) negative = *at++ == '-';

  // Mantissa: M holds the first 18 significant digits, K counts them, P places the point.
  std::uint64_t m = 0;
  int k = 0;
  std::int64_t p = 0;
  auto keep = [&](unsigned char c) {
    if (k < kKeptDigits) m = m * 10 + (c - '0'), ++k;
  };
  // Zeros in front carry nothing; every digit after them is significant and moves the point.
  while (at != end && *at == '0') ++at;
  for (; at != end && IsDecimalDigit(*at); ++at) keep(*at), ++p;
  if (at != end && *at == '.') {
    ++at;
    // With no significant digit yet, zeros after the point make P negative: 0.005 has P = -2.
    if (k == 0) {
      Cursor zeros = at;
      while (at != end && *at == '0') ++at;
      p = -(at - zeros);
    }
    for (; at != end && IsDecimalDigit(*at); ++at) keep(*at);
  }
  // No digit at all, or only zeros: the exponent does not matter.
  if (k == 0) return Signed(negative, 0.0L);

  // Exponent X, saturating at 9999 however many digits it has.
  int x = 0;
  if (at != end && (*at == 'E' || *at == 'e' || *at == 'D' || *at == 'd')) {
    ++at;
    bool x_negative = false;
    if (at != end && (*at == '+' || *at == '-')) x_negative = *at++ == '-';
    for (; at != end && IsDecimalDigit(*at); ++at) {
      if (x <= kExponentLimit) x = x * 10 + (*at - '0');
    }
    if (x > kExponentLimit) x = kExponentLimit;
    if (x_negative) x = -x;
  }

  std::int64_t d = p + x;
  if (d >= kPlaceLimit) return Signed(negative, kTooLarge);
  if (d <= -kPlaceLimit) return Signed(negative, 0.0L);

  // -4950 <= n <= 4931 here, since 1 <= K <= 18.
  int n = static_cast<int>(d - k);
  long double value = static_cast<long double>(m);
  if (n > 0) {
    value *= PowerOfTen(n);
  } else if (n < 0 && -n <= kLargestPower) {
    value /= PowerOfTen(-n);
  } else if (n < 0) {
    // 10^-n itself would overflow, though the number lies in range: divide in two steps.
    value = value / PowerOfTen(-n - kLargestPower) / PowerOfTen(kLargestPower);
  }
  return Signed(negative, value);
}

}  // namespace

long double ReadNumber(std::string_view text) {
  Cursor at = reinterpret_cast<Cursor>(text.data());
  Cursor end = at + text.size();
  while (at != end && IsBlank(*at)) ++at;
  if (at != end && *at == '&') return ReadBased(at + 1, end);
  return ReadDecimal(at, end);
}

}  // namespace tavrix
