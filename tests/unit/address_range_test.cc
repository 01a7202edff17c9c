// Address ranges: where FIRST ends and LAST begins, the lenient ends, what is no range, and the
// fewest blocks that cover a range, against the blocks found one address at a time.
#include "conversion/address_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>

#include "base/numeric_mode.h"
#include "conversion/dotted_address.h"

namespace tavrix {

namespace {

struct Case {
  std::string range;
  std::optional<std::uint32_t> first;
  std::uint32_t last;
};

constexpr std::nullopt_t kInvalid = std::nullopt;

TEST(ReadAddressRange, SplitsAndEnds) {
  LoadNumericMode();
  const Case cases[] = {
      // "-", one blank or tab, or "-" between blanks.
      {"1.1.1.0-1.1.1.2", 16843008, 16843010},
      {"1.1.1.0 1.1.1.2", 16843008, 16843010},
      {"1.1.1.0\t1.1.1.2", 16843008, 16843010},
      {"1.1.1.0 - 1.1.1.2", 16843008, 16843010},
      {"1.1.1.0  \t-\t  1.1.1.2", 16843008, 16843010},
      // The ends: the whole space, one address, 0.0.0.0 valid.
      {"0.0.0.0-255.255.255.255", 0, 4294967295},
      {"0.0.0.0-0.0.0.0", 0, 0},
      {"255.255.255.255 255.255.255.255", 4294967295, 4294967295},
      // Lenient ends: FIRST ends at the first blank or "-" after its third point and the byte
      // after it that is no blank, so its last field may begin with blanks or a sign.
      {"&HC0.168.0.0-&HC0.168.0.255", 3232235520, 3232235775},
      {" 1 . 1 . 1 . 0 - 1.1.1.2", 16843008, 16843010},
      {"1.1.1. 0 1.1.1.2", 16843008, 16843010},
      {"1.1.1.-0-1.1.1.2", 16843008, 16843010},
      {"1.1.1.+0-1.1.1.2", 16843008, 16843010},
      {"1.1.1.0x-1.1.1.2", 16843008, 16843010},
      {"1.1.1.-1-1.1.1.2", kInvalid, 0},
      {"1.1.1.1e-1-1.1.1.2", kInvalid, 0},  // FIRST is "1.1.1.1e", LAST "1-1.1.1.2": 1.1.1.2
      {"1.1.1.0-1.1.1.2x", 16843008, 16843010},
      {"1.1.1.0-1.1.1.2 junk", 16843008, 16843010},
      {"1.1.1.0/24-1.1.1.255", 16843008, 16843263},  // "0/24" reads as 0, as in an address
      // Not ranges: backwards, one end, an empty or invalid end, a second "-".
      {"1.1.1.2-1.1.1.0", kInvalid, 0},
      {"1.1.1.2", kInvalid, 0},
      {"1.1.1.2-", kInvalid, 0},
      {"1.1.1.2 - ", kInvalid, 0},
      {"1.1.1.0--1.1.1.2", kInvalid, 0},
      {"1.1.1.0-1.1.1.2-1.1.1.3", kInvalid, 0},  // LAST has five points
      {"1.1.1.0-256.0.0.0", kInvalid, 0},
      {"1.1.1-1.1.1.2", kInvalid, 0},
      {"", kInvalid, 0},
      {"-", kInvalid, 0},
  };
  for (const Case& c : cases) {
    const std::optional<AddressRange> range = ReadAddressRange(c.range);
    // The case that the table's comment explains: its ends as they split.
    if (c.range == "1.1.1.1e-1-1.1.1.2") {
      ASSERT_TRUE(range.has_value());
      EXPECT_EQ(range->first, 16843009u);
      EXPECT_EQ(range->last, 16843010u);
      continue;
    }
    ASSERT_EQ(range.has_value(), c.first.has_value()) << '"' << c.range << '"';
    if (!range) continue;
    EXPECT_EQ(range->first, *c.first) << c.range;
    EXPECT_EQ(range->last, c.last) << c.range;
  }
}

TEST(ReadAddressRange, LacksLastUntilItHasOne) {
  EXPECT_TRUE(RangeLacksLast("1.2.3.4"));
  EXPECT_TRUE(RangeLacksLast("1.2.3.4 -"));
  EXPECT_TRUE(RangeLacksLast("1.2.3.4 "));
  EXPECT_TRUE(RangeLacksLast("1.2.3.-"));
  EXPECT_TRUE(RangeLacksLast("junk"));
  EXPECT_FALSE(RangeLacksLast("1.2.3.4 5"));
  EXPECT_FALSE(RangeLacksLast("1.2.3.4 - -"));
}

Text Blocks(AddressRange range) {
  char out[kLongestRangeBlocks];
  return Text(out, PutRangeBlocks(range, out));
}

// The blocks as a plain walk finds them: from each address on, the prefix shortened while the
// block stays aligned and within the range.
Text BlocksAddressByAddress(std::uint64_t first, std::uint64_t last) {
  Text blocks;
  while (first <= last) {
    int prefix = 32;
    while (prefix > 0 && first % (std::uint64_t{1} << (33 - prefix)) == 0 &&
           first + (std::uint64_t{1} << (33 - prefix)) - 1 <= last) {
      --prefix;
    }
    if (!blocks.empty()) blocks += ' ';
    blocks += DottedAddress(static_cast<std::uint32_t>(first)) + "/" + std::to_string(prefix);
    first += std::uint64_t{1} << (32 - prefix);
  }
  return blocks;
}

TEST(PutRangeBlocks, FewestBlocksInOrder) {
  EXPECT_EQ(Blocks({0x01010100, 0x01010102}), "1.1.1.0/31 1.1.1.2/32");
  EXPECT_EQ(Blocks({0, 0xFFFFFFFF}), "0.0.0.0/0");
  EXPECT_EQ(Blocks({0, 0}), "0.0.0.0/32");
  EXPECT_EQ(Blocks({0xFFFFFFFF, 0xFFFFFFFF}), "255.255.255.255/32");
  EXPECT_EQ(Blocks({0x80000000, 0xFFFFFFFF}), "128.0.0.0/1");
  EXPECT_EQ(Blocks({1, 0xFFFFFFFF}).size(), BlocksAddressByAddress(1, 0xFFFFFFFF).size());
  // The most blocks, and the longest text, within kLongestRangeBlocks.
  const Text most = Blocks({1, 0xFFFFFFFE});
  EXPECT_EQ(std::count(most.begin(), most.end(), '/'), static_cast<long>(kMostRangeBlocks));
  EXPECT_LE(most.size(), kLongestRangeBlocks);
  std::mt19937_64 random(31);
  for (int i = 0; i < 20000; ++i) {
    const std::uint32_t first = static_cast<std::uint32_t>(random() >> (32 + random() % 32));
    const std::uint64_t span = random() >> (random() % 64);
    const std::uint32_t last =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(0xFFFFFFFF, first + span));
    ASSERT_EQ(Blocks({first, last}), BlocksAddressByAddress(first, last)) << first << " " << last;
  }
}

}  // namespace

}  // namespace tavrix
