// ConvertAddress: splitting at the points, the lenient fields and the rounding to 0..255.
#include "conversion/convert_address.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/numeric_mode.h"
#include "conversion/read_number.h"
#include "tests/reference/reference_rules.h"

namespace tavrix {

namespace {

using namespace std::string_literals;

struct Case {
  Text address;
  std::uint32_t value;
};

void CheckAll(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(ConvertAddress(c.address), c.value) << "address \"" << c.address << "\"";
  }
}

TEST(ConvertAddress, PlainAddresses) {
  CheckAll({
      {"1.2.3.4", 16909060},
      {"192.168.0.1", 3232235521},
      {"127.0.0.1", 2130706433},
      {"255.255.255.255", 4294967295},
      {"0.0.0.0", 0},
      {"0.0.0.1", 1},
      {"01.02.03.04", 16909060},
  });
}

TEST(ConvertAddress, FieldCount) {
  CheckAll({
      {"1.2.3", 0},
      {"1.2.3.4.5", 0},
      {"", 0},
      {"....", 0},
      {"...", 0},
      {"1...", 16777216},
      {"1.2.3.", 16909056},
      {"1..2.3", 16777731},
      {"1234", 0},
  });
}

TEST(ConvertAddress, LenientFields) {
  CheckAll({
      {" 1 . 2 . 3 . 4 ", 16909060},
      {"\t1.\n2.3.4", 16909060},
      {"\r1.2.3.4", 131844},
      {"&HC0.&HA8.0.1", 3232235521},
      {"&hc0.&ha8.&o0.&b1", 3232235521},
      {"&HFF.&O377.&B11111111.&377", 4294967295},
      {"&HFFFF.0.0.1", 0},
      {"&HFFFF&.0.0.1", 0},
      {"&HFF&.0.0.1", 4278190081},
      {"&H0FF.0.0.1", 4278190081},
      {"1.2.3.4x", 16909060},
      {"1,2.3.4.5", 16974853},
      {"x.y.z.1", 1},
      {"a.b.c.d", 0},
      {"0x10.0.0.1", 1},
      {"+1.2.3.4", 16909060},
      {"-1.2.3.4", 0},
      {"-0.1.2.3", 66051},
      {"1e2.0.0.1", 1677721601},
      {"\"1\".2.3.4", 131844},
  });
}

// Ties go to the even neighbour; the range is checked on the rounded value.
TEST(ConvertAddress, Rounding) {
  CheckAll({
      {"25e-1.0.0.0", 33554432},
      {"35e-1.0.0.0", 67108864},
      {"2545e-1.0.0.1", 4261412865},
      {"2554e-1.0.0.1", 4278190081},
      {"2555e-1.0.0.1", 0},
      {"-5e-1.0.0.1", 1},
      {"-4e-1.0.0.1", 1},
      {"-6e-1.0.0.1", 0},
      {"0.0.0.15e-1", 2},
      {"0.0.0.5e-1", 0},  // 0.5 rounds to 0, a valid field: the address as a whole reads 0
  });
}

TEST(ConvertAddress, OutOfRange) {
  CheckAll({
      {"256.0.0.1", 0},
      {"0.0.0.256", 0},
      {"&H100.0.0.1", 0},
      {"4294967297.0.0.1", 0},
      {"-4294967295.0.0.1", 0},
      {"1e30.0.0.1", 0},
      {"2e65537.0.0.1", 0},
      {"1e9999.0.0.1", 0},
      {"-1e9999.0.0.1", 0},
      {"1.2.3.1e4932", 0},
      {"&H8000000000000000.0.0.1", 0},
      {"18446744073709551617.0.0.1", 0},
  });
}

TEST(ConvertAddress, LongFields) {
  std::string zeros(100000, '0');
  CheckAll({
      {zeros + "1.2.3.4", 16909060},
      {"1.2.3." + zeros + "4", 16909060},
      {"1" + zeros + ".0.0.1", 0},
      {"0." + std::string(100000, ' ') + "2.3.4", 131844},
      {"1.2.3.4" + std::string(100000, 'x'), 16909060},
      {"1.2.3.4" + std::string(100000, '.'), 0},
  });
}

TEST(ConvertAddress, EmbeddedNul) {
  CheckAll({
      {"1.2.3.4\0"s, 16909060},
      {"1\0.2.3.4"s, 16909060},
      {"\0"
       "1.2.3.4"s,
       131844},
      {"1.2.3.\0"
       "4"s,
       16909056},
      {"1.2.3.4\0.5"s, 0},  // the point after the NUL still counts
  });
}

// A field as a user or a script might write it: mostly plain digits, around the edges of 0..255
// and with leading zeros, else empty, signed, blank-led, followed by junk, with a fraction or an
// exponent, based, or too long.
Text GenerateField(std::mt19937& random) {
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  const std::vector<int> edges = {0, 1, 9, 10, 99, 100, 199, 249, 250, 254, 255, 256, 299, 999};
  Text digits =
      pick(0, 1) ? std::to_string(edges[pick(0, edges.size() - 1)]) : std::to_string(pick(0, 1000));
  switch (pick(0, 15)) {
    case 0:
      return "";
    case 1:
      return Text(pick(1, 25), '0') + digits;
    case 2:
      return (pick(0, 1) ? "-" : "+") + digits;
    case 3:
      return Text(pick(1, 2), pick(0, 1) ? ' ' : '\t') + digits;
    case 4:
      return digits + (pick(0, 1) ? " " : "x");
    case 5:
      return digits + ".";  // an extra point: the address has too many fields
    case 6:
      return digits + "e" + std::to_string(pick(-3, 3));
    case 7:
      return std::to_string(pick(0, 2560)) + "e-1";
    case 8:
      return "&H" + std::to_string(pick(0, 1)) + "F";
    case 9:
      return std::to_string(pick(0, 300)) + ".";
    case 10:
      return Text(pick(18, 22), '9');
    case 11:
      return "1" + Text(pick(17, 21), '0');
    default:
      return digits;
  }
}

// The one-pass reading with its integer shortcut for plain fields gives, address for address,
// what reading every field with ReadNumber gives.
TEST(ConvertAddress, AgreesWithReadingEveryField) {
  LoadNumericMode();
  std::mt19937 random(1122);
  for (int i = 0; i < 40000; ++i) {
    int fields = std::uniform_int_distribution<int>(0, 15)(random) == 0 ? 3 + (i % 3) : 4;
    Text address = GenerateField(random);
    for (int f = 1; f < fields; ++f) address += "." + GenerateField(random);
    ASSERT_EQ(ConvertAddress(address), reference::AddressFieldByField(address))
        << "address \"" << address << "\"";
  }
}

}  // namespace

}  // namespace tavrix
