// Address blocks read as ranges: the prefixes and the masks, the host bits, the lenient address
// before the last "/", and what is not a block.
#include "conversion/address_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "base/numeric_mode.h"

namespace tavrix {

namespace {

struct Case {
  std::string block;
  std::optional<std::uint32_t> first;
  std::uint32_t last;
};

constexpr std::nullopt_t kInvalid = std::nullopt;

TEST(ReadAddressBlock, Ranges) {
  LoadNumericMode();
  const Case cases[] = {
      // Prefixes 0, 31, 32 and 33.
      {"0.0.0.0/0", 0, 4294967295},
      {"192.168.0.1/0", 0, 4294967295},
      {"10.0.0.4/31", 167772164, 167772165},
      {"10.0.0.5/31", 167772164, 167772165},
      {"10.0.0.5/32", 167772165, 167772165},
      {"10.0.0.5/33", kInvalid, 0},
      {"255.255.255.255/32", 4294967295, 4294967295},
      {"255.255.255.255/1", 2147483648, 4294967295},
      {"0.0.0.0/1", 0, 2147483647},
      // Without a prefix: a block of one address; 0.0.0.0 is a valid block address.
      {"192.168.0.1", 3232235521, 3232235521},
      {"0.0.0.0", 0, 0},
      {"0.0.0.0/32", 0, 0},
      // Host bits are cleared.
      {"10.1.2.3/8", 167772160, 184549375},
      {"192.168.1.77/24", 3232235776, 3232236031},
      {"172.16.255.255/12", 2886729728, 2887778303},
      // The prefix: plain decimal, blanks around it, leading zeros.
      {"10.0.0.0/ 8", 167772160, 184549375},
      {"10.0.0.0/8\t ", 167772160, 184549375},
      {"10.0.0.0/008", 167772160, 184549375},
      {"10.0.0.0/", kInvalid, 0},
      {"10.0.0.0/ ", kInvalid, 0},
      {"10.0.0.0/+8", kInvalid, 0},
      {"10.0.0.0/-0", kInvalid, 0},
      {"10.0.0.0/8x", kInvalid, 0},
      {"10.0.0.0/8.0", kInvalid, 0},
      {"10.0.0.0/1e1", kInvalid, 0},
      {"10.0.0.0/&H8", kInvalid, 0},
      // The last "/" splits: "0/8", the address's last field, reads as 0.
      {"10.0.0.0/8/8", 167772160, 184549375},
      {"10.0.0.0/4294967304", kInvalid, 0},
      // The address is read leniently, as the address argument is, up to the last "/".
      {"&HC0.168.0.0/16", 3232235520, 3232301055},
      {"&HC0.&HA8.0.1/24", 3232235520, 3232235775},
      {" 10 . 1 . 0 . 0 /16", 167837696, 167903231},
      {"1e1.0.0.0/8", 167772160, 184549375},
      {"10.0.0.0x/8", 167772160, 184549375},
      {"10/8.0.0.0/8", 167772160, 184549375},  // "10/8" is a field that reads as 10
      {"1..2.3/32", 16777731, 16777731},
      // A dotted mask, read as an address is read: contiguous, 0.0.0.0 as /0, 255.255.255.255 as
      // /32.
      {"10.1.2.3/255.0.0.0", 167772160, 184549375},
      {"10.1.2.3/0.0.0.0", 0, 4294967295},
      {"10.1.2.3/255.255.255.255", 167838211, 167838211},
      {"10.1.2.3/255.255.255.254", 167838210, 167838211},
      {"10.1.2.3/128.0.0.0", 0, 2147483647},
      {"10.1.2.3/&HFF.&HFF.0.0", 167837696, 167903231},
      {"10.1.2.3/ 255 . 255 . 0 . 0 ", 167837696, 167903231},
      {"10.1.2.3/255.255.0.0x", 167837696, 167903231},
      {"10.1.2.3/255.0.255.0", kInvalid, 0},
      {"10.1.2.3/0.0.0.255", kInvalid, 0},
      {"10.1.2.3/0.255.255.255", kInvalid, 0},
      {"10.1.2.3/255.255.255.253", kInvalid, 0},
      {"10.1.2.3/127.255.255.255", kInvalid, 0},
      {"10.1.2.3/256.0.0.0", kInvalid, 0},
      {"10.1.2.3/255.0.0", kInvalid, 0},
      {"10.1.2.3/255.0.0.0.0", kInvalid, 0},
      {"10.1.2.3/255.0.0.0/8", kInvalid, 0},  // split at the last "/", the address has six points
      // Not blocks.
      {"", kInvalid, 0},
      {"/8", kInvalid, 0},
      {"10.0.0/8", kInvalid, 0},
      {"256.0.0.0/8", kInvalid, 0},
      {"-1.0.0.0/8", kInvalid, 0},
      {"1.2.3.4.5/8", kInvalid, 0},
      {"abc", kInvalid, 0},
  };
  for (const Case& c : cases) {
    std::optional<AddressRange> range = ReadAddressBlock(c.block);
    ASSERT_EQ(range.has_value(), c.first.has_value()) << '"' << c.block << '"';
    if (!range) continue;
    EXPECT_EQ(range->first, *c.first) << c.block;
    EXPECT_EQ(range->last, c.last) << c.block;
  }
}

// Every prefix's mask gives the prefix back, and every mask that is one bit off is not contiguous
// (but for the neighbouring prefixes' masks).
TEST(PrefixOfMask, ContiguousMasksOnly) {
  for (std::uint32_t prefix = 0; prefix <= kLongestPrefix; ++prefix) {
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    ASSERT_EQ(PrefixOfMask(mask), prefix);
    for (int bit = 0; bit < 32; ++bit) {
      const std::uint32_t near = mask ^ std::uint32_t{1} << bit;
      const bool neighbour =
          bit == static_cast<int>(31 - prefix) || bit == static_cast<int>(32 - prefix);
      EXPECT_EQ(PrefixOfMask(near).has_value(), neighbour) << prefix << " " << bit;
    }
  }
}

}  // namespace

}  // namespace tavrix
