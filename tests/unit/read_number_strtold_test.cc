// ReadNumber against glibc's strtold on generated decimal texts. With at most 18 significant
// digits and a power of ten n = P - K + X within -27..27, both operands of the one product or
// quotient are exact, so ReadNumber rounds once and must agree with the correctly rounded strtold.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "base/text.h"
#include "conversion/read_number.h"

namespace tavrix {

namespace {

// A decimal text with 1 to 18 significant digits, a point anywhere or none, leading zeros, a sign,
// and an exponent letter (e or E) chosen so that n lands on a given value.
std::string Generate(std::mt19937& random, int n) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };

  int k = pick(1, 18);
  std::string digits(1, static_cast<char>('1' + pick(0, 8)));
  while (static_cast<int>(digits.size()) < k) digits += static_cast<char>('0' + pick(0, 9));
  // Trailing zeros stay among the K digits, so the point may sit anywhere up to their end.
  int place = pick(-4, k);

  std::string text;
  switch (pick(0, 3)) {
    case 0:
      text += '-';
      break;
    case 1:
      text += '+';
      break;
    default:
      break;
  }
  if (place <= 0) {
    text += std::string(pick(0, 2), '0') + "." + std::string(-place, '0') + digits;
  } else {
    text += std::string(pick(0, 2), '0') + digits.substr(0, place);
    if (place < k || pick(0, 1)) text += "." + digits.substr(place);
  }

  int x = n - place + k;
  if (x != 0 || pick(0, 3) == 0) {
    text += pick(0, 1) ? 'e' : 'E';
    if (x < 0) {
      text += '-';
    } else if (pick(0, 1)) {
      text += '+';
    }
    text += std::string(pick(0, 2), '0') + std::to_string(x < 0 ? -x : x);
  }
  return text;
}

TEST(ReadNumberStrtold, AgreesBitForBit) {
  std::mt19937 random(20261221);
  int disagreements = 0;
  for (int i = 0; i < 5000; ++i) {
    int n = std::uniform_int_distribution<int>(-27, 27)(random);
    std::string text = Generate(random, n);

    char* stop = nullptr;
    long double expected = std::strtold(text.c_str(), &stop);
    ASSERT_EQ(stop, text.c_str() + text.size()) << "generator made an unreadable text: " << text;

    long double actual = ReadNumber(text);
    if (std::memcmp(&actual, &expected, 10) != 0 && ++disagreements <= 20) {
      ADD_FAILURE() << text << ": ReadNumber " << static_cast<double>(actual) << " ("
                    << std::hexfloat << actual << "), strtold " << expected;
    }
  }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace

}  // namespace tavrix
