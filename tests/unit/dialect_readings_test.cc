// The dialect check's three readings of an address string, each on the cases where its rules part
// from the others': the strict dotted decimal, inet_aton's classic rules, the URL Standard's host.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "conversion/classic_address.h"
#include "conversion/strict_address.h"
#include "conversion/url_host_address.h"

namespace tavrix {

namespace {

constexpr std::nullopt_t kNone = std::nullopt;

struct Case {
  std::string text;
  std::optional<std::uint32_t> value;
};

TEST(ReadStrictAddress, FourPlainFieldsAndNothingElse) {
  const Case cases[] = {
      {"1.2.3.4", 0x01020304},    {"0.0.0.0", 0},        {"255.255.255.255", 0xFFFFFFFF},
      {"10.0.0.255", 0x0A0000FF}, {"256.0.0.1", kNone},  {"01.2.3.4", kNone},
      {"1.2.3.00", kNone},        {"1234.1.1.1", kNone}, {"1.2.3", kNone},
      {"1.2.3.4.", kNone},        {"1.2.3.4.5", kNone},  {"1..3.4", kNone},
      {" 1.2.3.4", kNone},        {"1.2.3.4 ", kNone},   {std::string("1.2.3.4\0", 8), kNone},
      {"+1.2.3.4", kNone},        {"0x1.2.3.4", kNone},  {"", kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadStrictAddress(c.text), c.value) << c.text;
}

TEST(ReadClassicAddress, PartsBasesAndTheEnd) {
  const Case cases[] = {
      // The four forms, the last part filling what the others leave.
      {"1.2.3.4", 0x01020304},
      {"1.2.772", 0x01020304},
      {"1.131844", 0x01020304},
      {"16909060", 0x01020304},
      {"4294967295", 0xFFFFFFFF},
      {"4294967296", kNone},
      {"1.16777215", 0x01FFFFFF},
      {"1.16777216", kNone},
      {"1.2.65536", kNone},
      {"256.1", kNone},
      {"99999999999999999999999", kNone},
      // Octal after a leading zero, hexadecimal after 0x with one digit at least.
      {"0127.0.0.1", 0x57000001},
      {"010.010.010.010", 0x08080808},
      {"0377.0377.0377.0377", 0xFFFFFFFF},
      {"08.0.0.1", kNone},
      {"00", 0},
      {"0x7f.1", 0x7F000001},
      {"0X7F000001", 0x7F000001},
      {"0x", kNone},
      {"0x.1", kNone},
      {"0xg", kNone},
      // White space ends the address; a NUL ends the string; anything else fails it.
      {"1.2.3.4 junk", 0x01020304},
      {"1.2.3.4\tjunk", 0x01020304},
      {"1.2.3.4\r", 0x01020304},
      {"1.2.3.4\v", 0x01020304},
      {"1 2", 1},
      {std::string("1.2.3.4\0junk", 12), 0x01020304},
      {std::string("1.2\0.3.4", 8), 0x01000002},
      {"1.2.3.4x", kNone},
      {"1.2.3.4.", kNone},
      {"1.2.3.4.5", kNone},
      {"1..2", kNone},
      {" 1.2.3.4", kNone},
      {"+1.2.3.4", kNone},
      {"1.2.3.4\x1C", kNone},
      {"1.2.3.4\xA0", kNone},
      {"", kNone},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadClassicAddress(c.text), c.value) << c.text;
}

TEST(ReadUrlHostAddress, TheHostOfTheUrl) {
  struct UrlCase {
    std::string text;
    UrlHost host;
    std::uint32_t address = 0;
  };
  constexpr UrlHost kAddress = UrlHost::kAddress;
  constexpr UrlHost kNoAddress = UrlHost::kNoAddress;
  const UrlCase cases[] = {
      // The IPv4 parser: short forms, hexadecimal and octal parts, one empty last part dropped.
      {"1.2.3.4", kAddress, 0x01020304},
      {"127.1", kAddress, 0x7F000001},
      {"2130706433", kAddress, 0x7F000001},
      {"0x7f.0.0.1", kAddress, 0x7F000001},
      {"0X7F.1", kAddress, 0x7F000001},
      {"0x.0x.0x.0x", kAddress, 0},
      {"0127.0.0.1", kAddress, 0x57000001},
      {"1.2.3.4.", kAddress, 0x01020304},
      {"1.2.3.4..", kNoAddress},
      {"1.2.3.4.5", kNoAddress},
      {"256.0.0.1", kNoAddress},
      {"1.16777216", kNoAddress},
      {"4294967296", kNoAddress},
      {"08.0.0.1", kNoAddress},
      {"1..2.3", kNoAddress},
      // Ends in a number or a name: "foo.1" must be an address and is none; "1.foo" is a name.
      {"foo.1", kNoAddress},
      {"1.foo", kNoAddress},
      {"1.0x", kAddress, 0x01000000},
      {"1.0xg", kNoAddress},
      {"localhost", kNoAddress},
      {"xn--1.2", kNoAddress},
      // Tabs and newlines go; slashes in front are skipped; the authority ends at / ? # \.
      {"1.2.\t3.4", kAddress, 0x01020304},
      {"1.2.3\r.4", kAddress, 0x01020304},
      {"//1.2.3.4", kAddress, 0x01020304},
      {"\\1.2.3.4", kAddress, 0x01020304},
      {"1.2.3.4/24", kAddress, 0x01020304},
      {"1.2.3.4?x", kAddress, 0x01020304},
      {"1.2.3.4#x", kAddress, 0x01020304},
      {"1.2.3.4\\x", kAddress, 0x01020304},
      // The user's part before the last "@"; the port after ":", digits up to 65535.
      {"user@1.2.3.4", kAddress, 0x01020304},
      {"a@b c@1.2.3.4", kAddress, 0x01020304},
      {"1.2.3.4@", kNoAddress},
      {"1.2.3.4:80", kAddress, 0x01020304},
      {"1.2.3.4:", kAddress, 0x01020304},
      {"1.2.3.4:65535", kAddress, 0x01020304},
      {"1.2.3.4:65536", kNoAddress},
      {"1.2.3.4:8a", kNoAddress},
      {":80", kNoAddress},
      {"[::1]", kNoAddress},
      {"[1.2.3.4]", kNoAddress},
      // Percent-decoding, then the forbidden code points.
      {"%31.2.3.4", kAddress, 0x01020304},
      {"1%2e2.3.4", kAddress, 0x01020304},
      {"1.2.3.%34", kAddress, 0x01020304},
      {"%", kNoAddress},
      {"%zz.1", kNoAddress},
      {"1.2.3.4%00", kNoAddress},
      {"1.2.3.4 ", kNoAddress},
      {" 1.2.3.4", kNoAddress},
      {"1.2.3.4^", kNoAddress},
      {"", kNoAddress},
      {"/", kNoAddress},
      // A byte above 127 is the Unicode mapping's, even percent-encoded; not judged.
      {"1.2.3.4\xC3\xA9", UrlHost::kNotJudged},
      {"%EF%BC%91.2.3.4", UrlHost::kNotJudged},
      {"1.2.3.4/\xC3\xA9", kAddress, 0x01020304},
      {"1.2.3.4 \xC3\xA9", kNoAddress},
  };
  for (const UrlCase& c : cases) {
    const UrlHostReading reading = ReadUrlHostAddress(c.text);
    EXPECT_EQ(reading.host, c.host) << c.text;
    if (c.host == kAddress) {
      EXPECT_EQ(reading.address, c.address) << c.text;
    }
  }
}

}  // namespace

}  // namespace tavrix
