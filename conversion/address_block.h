// An address block, ADDRESS/PREFIX or ADDRESS/MASK, read as the range of addresses that it covers.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrix {

// The first and the last address of a block, both included.
struct AddressRange {
  std::uint32_t first;
  std::uint32_t last;
};

// The longest prefix: a block of one address.
inline constexpr std::uint32_t kLongestPrefix = 32;

// The block of the address and the prefix (0 to 32): the address's host bits cleared, then set.
inline AddressRange BlockRange(std::uint32_t address, std::uint32_t prefix) {
  // The network's bits: the prefix's leading ones (none for /0, where a shift by 32 is undefined).
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (kLongestPrefix - prefix);
  return AddressRange{address & mask, (address & mask) | ~mask};
}

// Whether a mask is contiguous: its ones first and then its zeros (0.0.0.0 and 255.255.255.255
// among them), its host bits one run of low ones.
inline bool IsContiguousMask(std::uint32_t mask) {
  const std::uint32_t host = ~mask;
  return (host & (host + 1)) == 0;
}

// The prefix of a contiguous mask (0.0.0.0 is /0); nothing for any other mask.
inline std::optional<std::uint32_t> PrefixOfMask(std::uint32_t mask) {
  if (!IsContiguousMask(mask)) return std::nullopt;
  return static_cast<std::uint32_t>(kLongestPrefix - static_cast<unsigned>(std::countr_zero(mask)));
}

// The range of ADDRESS/PREFIX or ADDRESS/MASK, or of ADDRESS alone as a block of one. The address
// is split off at the last "/" and read as ReadAddress reads it (the same lenient fields, 0.0.0.0
// valid); after it stands a prefix, plain decimal 0 to 32 with blanks allowed around it, or else a
// mask, read as an address is read and contiguous. Host bits set in the address are cleared, as
// PostgreSQL's network() and its cidr type do: 10.1.2.3/8 is 10.0.0.0 to 10.255.255.255. Nothing
// when either part is not valid. The lenient reading relies on the x87 extended precision that the
// start-up sets (64-bit significand, rounding to nearest even).
std::optional<AddressRange> ReadAddressBlock(std::string_view block);

}  // namespace tavrix
