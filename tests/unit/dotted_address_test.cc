// The number-to-address direction: the dotted writer, the strict number reader behind it, and
// ReadAddress telling 0.0.0.0 from an invalid address.
#include "conversion/dotted_address.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "base/numeric_mode.h"
#include "conversion/convert_address.h"
#include "conversion/plain_number.h"

namespace tavrix {

namespace {

TEST(DottedAddress, EdgeValues) {
  const struct {
    std::uint32_t value;
    const char* dotted;
  } cases[] = {
      {0, "0.0.0.0"},
      {1, "0.0.0.1"},
      {255, "0.0.0.255"},
      {256, "0.0.1.0"},
      {16909060, "1.2.3.4"},
      {167772161, "10.0.0.1"},
      {2130706433, "127.0.0.1"},
      {3232235521, "192.168.0.1"},
      {4278190081, "255.0.0.1"},
      {1684300900, "100.100.100.100"},
      {4294967295, "255.255.255.255"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DottedAddress(c.value), c.dotted) << c.value;
    char out[kLongestDottedAddress + 1];
    out[kLongestDottedAddress] = '#';
    int count = PutDottedAddress(c.value, out);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(count)), c.dotted);
    EXPECT_EQ(out[kLongestDottedAddress], '#');
  }
}

// Every byte value in every place, and random values: the dotted form reads back as its value.
TEST(DottedAddress, ReadsBackAsItsValue) {
  LoadNumericMode();
  std::mt19937 random(24);
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    for (int shift = 0; shift < 32; shift += 8) {
      // The mask clears the chosen byte in the random number, so the tested byte sits among three
      // arbitrary ones. With shift 8, bits 8 to 15 come from byte and the others from random.
      std::uint32_t value = (byte << shift) | (random() & ~(0xFFu << shift));
      EXPECT_EQ(ReadAddress(DottedAddress(value)), value) << value;
      EXPECT_EQ(ReadAddress(DottedAddress(byte << shift)), byte << shift);
    }
  }
}

// Validity hangs on four fields, each in range, not on digits being there: "..." has four empty
// fields that read as 0, while "" has one field and is refused.
TEST(ReadAddress, TellsZeroFromInvalid) {
  const struct {
    const char* address;
    std::optional<std::uint32_t> value;
  } cases[] = {
      {"0.0.0.0", 0},
      {" 0 . 0 . 0 . 0 ", 0},
      {"...", 0},
      {"-0.0.0.0", 0},
      {"&H0.0.0.0", 0},
      {"x.y.z.0", 0},
      {"1.2.3.4", 16909060},
      {"0.0.0", std::nullopt},
      {"", std::nullopt},
      {"256.0.0.0", std::nullopt},
      {"0.0.0.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadAddress(c.address), c.value) << c.address;
    // ConvertAddress gives plain 0 in both situations, so its callers cannot tell them apart.
    EXPECT_EQ(ConvertAddress(c.address), c.value.value_or(0)) << c.address;
  }
}

// The second argument is the largest value accepted, itself included.
TEST(ReadPlainNumber, DigitsBlanksAndBounds) {
  constexpr std::uint32_t kLargest = 4294967295;
  const struct {
    std::string text;
    std::optional<std::uint32_t> value;
  } cases[] = {
      // Bounds.
      {"0", 0},
      {"4294967295", kLargest},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"18446744073709551617", std::nullopt},  // 2^64 + 1: no wrap-around
      // Leading zeros and blanks (space and tab) before and after.
      {"0000000000000004294967295", kLargest},
      {"  3232235521", 3232235521},
      {"\t1\t ", 1},
      {" 007 ", 7},
      // Nothing else.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+1", std::nullopt},
      {"-0", std::nullopt},
      {"1e3", std::nullopt},
      {"1.0", std::nullopt},
      {"&HFF", std::nullopt},
      {"0x10", std::nullopt},
      {"1 2", std::nullopt},
      {"12x", std::nullopt},
      {"\n1", std::nullopt},
      {"1\r", std::nullopt},
      {std::string("1\0", 2), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadPlainNumber(c.text, kLargest), c.value) << '"' << c.text << '"';
  }
  // A small limit is checked on the value, not on the number of digits: "000032" passes and "33"
  // does not.
  EXPECT_EQ(ReadPlainNumber("32", 32), 32u);
  EXPECT_EQ(ReadPlainNumber("33", 32), std::nullopt);
  EXPECT_EQ(ReadPlainNumber("000032", 32), 32u);
}

}  // namespace

}  // namespace tavrix
