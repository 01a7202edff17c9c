// ReadNumber: the lenient decimal and based reading, checked bit for bit.
#include "conversion/read_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "conversion/powers_of_ten.h"

namespace tavrix {

namespace {

// The ten bytes of an extended value: sign, exponent and significand, nothing else.
std::string Hex(long double value) {
  unsigned char bytes[10];
  std::memcpy(bytes, &value, sizeof bytes);
  char text[64];
  std::snprintf(text, sizeof text, "%La [", value);
  std::string out = text;
  for (int i = 9; i >= 0; --i) {
    std::snprintf(text, sizeof text, "%02X", bytes[i]);
    out += text;
  }
  return out + "]";
}

::testing::AssertionResult SameBits(long double actual, long double expected) {
  if (std::memcmp(&actual, &expected, 10) == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Hex(actual) << ", want " << Hex(expected);
}

// Correctly rounded on glibc: an independent source of the nearest extended value.
long double Nearest(const char* decimal) { return std::strtold(decimal, nullptr); }

struct Case {
  Text text;
  long double number;
};

const long double kTooLarge = 0x1p127L;

void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_TRUE(SameBits(ReadNumber(c.text), c.number)) << "text \"" << c.text << "\"";
  }
}

TEST(ReadNumber, DecimalTable) {
  CheckAll({
      {"", 0.0L},
      {"   ", 0.0L},
      {"  12", 12.0L},
      {"\t7", 7.0L},
      {"\n7", 7.0L},
      {"\r7", 0.0L},
      {"\v7", 0.0L},
      {"007", 7.0L},
      {"1 2", 1.0L},
      {"-0", -0.0L},
      {"1e2", 100.0L},
      {"1E2", 100.0L},
      {"1D2", 100.0L},
      {"1d2", 100.0L},
      {"1e+2", 100.0L},
      {"1e", 1.0L},
      {"1e+", 1.0L},
      {"1e-", 1.0L},
      {"1e-2", Nearest("0.01")},
      {"12345678901234567890", 12345678901234567800.0L},
      {"1.2.3", Nearest("1.2")},
      {".5", 0.5L},
      {"5.", 5.0L},
      {"-.5", -0.5L},
      {"+5", 5.0L},
      {"12300", 12300.0L},
      {"0.005", Nearest("0.005")},
      {"000.00125e3", 1.25L},
      {"1e4931", Nearest("1e4931")},
      {"1e4932", kTooLarge},
      {"1e99999", kTooLarge},
      {"1e65536", kTooLarge},
      {"-1e9999", -kTooLarge},
      {"0.1e4933", kTooLarge},  // the point decides, not the value
      {"1e99999999999999999999999999", kTooLarge},
      {"1e-4934", 0.0L},
      {"-1e-99999999999999999999", -0.0L},
  });
}

TEST(ReadNumber, NoNumber) {
  // A sign keeps its mark on the zero; nothing may stand between the sign and the digits.
  CheckAll({
      {"+", 0.0L},
      {"-", -0.0L},
      {".", 0.0L},
      {"e5", 0.0L},
      {"x1", 0.0L},
      {"- 1", -0.0L},
      {"+-1", 0.0L},
      {"--1", -0.0L},
      {"-&H10", -0.0L},
      {"0e99999", 0.0L},
      {"-0.000e-5", -0.0L},
      {"..5", 0.0L},
  });
}

TEST(ReadNumber, BasedTable) {
  CheckAll({
      {"&H10", 16.0L},  {"&h10", 16.0L}, {"&h1f", 31.0L}, {"&O17", 15.0L}, {"&o17", 15.0L},
      {"&Q17", 15.0L},  {"&q17", 15.0L}, {"&17", 15.0L},  {"&B101", 5.0L}, {"&b101", 5.0L},
      {"&", 0.0L},      {"&H", 0.0L},    {"&HG", 0.0L},   {"&B2", 0.0L},   {"&8", 0.0L},
      {"&Z", 0.0L},     {"& H10", 0.0L}, {"&-1", 0.0L},   {"&H1G", 1.0L},  {" &H10", 16.0L},
      {"&HFF", 255.0L}, {"&O78", 7.0L},  {"&B12", 1.0L},
  });
}

TEST(ReadNumber, BasedSuffixRules) {
  CheckAll({
      {"&H7FFF", 32767.0L},
      {"&H8000", -32768.0L},
      {"&HFFFF", -1.0L},
      {"&H8000&", 32768.0L},
      {"&H8000?", 32768.0L},
      {"&HFFFF&&", 65535.0L},
      {"&H0FFFF", 65535.0L},
      {"&H10000", 65536.0L},
      {"&H7FFFFFFF", 2147483647.0L},
      {"&H80000000", -2147483648.0L},
      {"&H80000000&", -2147483648.0L},  // one "&" widens only 16-bit values
      {"&H87654321", -2023406815.0L},
      {"&H87654321&&", 2271560481.0L},
      {"&H087654321", 2271560481.0L},
      {"&HFFFFFFFF", -1.0L},
      {"&HFFFFFFFF&", -1.0L},
      {"&HFFFFFFFF&&", 4294967295.0L},
      {"&H100000000", 4294967296.0L},
      {"&HFFFFFFFFFFFFFFFF", -1.0L},
      {"&HFFFFFFFFFFFFFFFF&&", -1.0L},
      {"&H8000000000000000", -0x1p63L},
      {"&H7FFFFFFFFFFFFFFF?", 9223372036854775807.0L},
      {"&H8000000000000000?", 0.0L},
      {"&HFFFFFFFFFFFFFFFF?", 0.0L},
      {"&HFFFF?&", 65535.0L},
      {"&H1FFFFFFFFFFFFFFFF", 0.0L},
      {"&H00000000000000000000000000001", 1.0L},  // leading zeros shift out no set bit
      {"&O1777777777777777777777", -1.0L},
      {"&O2000000000000000000000", 0.0L},
      {"&B" + std::string(64, '1'), -1.0L},
      {"&B1" + std::string(64, '0'), 0.0L},
      {"&B" + std::string(200, '0') + "101", 5.0L},
  });
}

// The ten large constants are the extended values nearest to their powers, and the powers up to
// 10^27 are exact.
TEST(ReadNumber, PowersOfTen) {
  for (int j = 0; j < 10; ++j) {
    std::string decimal = "1e" + std::to_string(8 << j);
    EXPECT_TRUE(SameBits(PowerOfTen(8 << j), Nearest(decimal.c_str()))) << decimal;
  }
  long double exact = 1.0L;
  for (int n = 0; n <= 27; ++n, exact *= 10) {
    EXPECT_TRUE(SameBits(PowerOfTen(n), exact)) << "10^" << n;
  }
  EXPECT_TRUE(std::isfinite(PowerOfTen(4932)));
  EXPECT_TRUE(std::isinf(PowerOfTen(4933)));
}

// Near the bottom of the range the power of ten overflows although the number does not: such
// numbers still read as their value (two roundings, so within two units in the last place).
TEST(ReadNumber, SmallestNumbersInRange) {
  struct Small {
    const char* text;
    const char* value;
  };
  for (Small s : {Small{"123456789012345678e-4933", "1.23456789012345678e-4916"},
                  Small{"-999999999999999999e-4950", "-9.99999999999999999e-4933"},
                  Small{"1e-4933", "1e-4933"}}) {
    long double got = ReadNumber(s.text), want = Nearest(s.value);
    EXPECT_NE(got, 0.0L) << s.text;
    EXPECT_LE(std::fabs(got - want), 2 * std::fabs(std::nextafterl(want, 0.0L) - want)) << s.text;
  }
  EXPECT_TRUE(SameBits(ReadNumber("1e-4932"), 1.0L / PowerOfTen(4932)));
}

TEST(ReadNumber, SaturatedExponent) {
  // The exponent stops at 9999 however long it is, so a long mantissa can still bring it back.
  EXPECT_TRUE(SameBits(ReadNumber("0." + std::string(9999, '0') + "5e99999999"), 0.5L));
  EXPECT_TRUE(SameBits(ReadNumber("5" + std::string(9998, '0') + "e-99999999"), 0.5L));
}

TEST(ReadNumber, HundredThousandDigits) {
  constexpr std::size_t kLength = 100000;
  EXPECT_TRUE(SameBits(ReadNumber("1" + std::string(kLength - 1, '0')), kTooLarge));
  EXPECT_TRUE(SameBits(ReadNumber("-0." + std::string(kLength, '0') + "1"), -0.0L));
  EXPECT_TRUE(SameBits(ReadNumber(std::string(kLength, '0') + "42"), 42.0L));
  EXPECT_TRUE(SameBits(ReadNumber(std::string(kLength, ' ') + "42"), 42.0L));

  // Digits past the eighteenth count only for the place of the point.
  std::string digits;
  while (digits.size() < kLength) digits += "1234567890";
  EXPECT_TRUE(SameBits(ReadNumber(digits), kTooLarge));
  EXPECT_TRUE(SameBits(ReadNumber(digits.substr(0, 5) + "." + digits.substr(5)),
                       Nearest("12345.6789012345678")));
  EXPECT_TRUE(SameBits(ReadNumber("0." + std::string(kLength, '0') + digits + "e9999"), 0.0L));
}

TEST(ReadNumber, EmbeddedNul) {
  using namespace std::string_literals;
  CheckAll({
      {"1\0"
       "2"s,
       1.0L},
      {"\0"
       "5"s,
       0.0L},
      {"1e\0"
       "2"s,
       1.0L},
      {"&H1\0"
       "F"s,
       1.0L},
      {"&H8000\0&"s, -32768.0L},
      {"12\0"s, 12.0L},
  });
}

// Every prefix of these texts, in a buffer of exactly its size, reads as the same prefix held in
// a Text: under AddressSanitizer a read past the end fails here.
TEST(ReadNumber, StopsAtTheEnd) {
  for (std::string full :
       {"  -12.5e+17x", "&HFFFF&&", "&H8000?", "&O777&", "&b101&", "1e-99999", "0.0000", "&"}) {
    for (std::size_t length = 0; length <= full.size(); ++length) {
      auto buffer = std::make_unique<char[]>(length == 0 ? 1 : length);
      std::memcpy(buffer.get(), full.data(), length);
      long double in_place = ReadNumber(std::string_view(buffer.get(), length));
      EXPECT_TRUE(SameBits(in_place, ReadNumber(full.substr(0, length)))) << full << " " << length;
    }
  }
}

}  // namespace

}  // namespace tavrix
