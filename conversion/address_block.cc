#include "conversion/address_block.h"

#include <cstddef>

#include "conversion/convert_address.h"
#include "conversion/plain_number.h"

namespace tavrix {

std::optional<AddressRange> ReadAddressBlock(std::string_view block) {
  std::uint32_t prefix = kLongestPrefix;
  std::string_view address = block;
  if (std::size_t slash = block.rfind('/'); slash != std::string_view::npos) {
    const std::string_view after = block.substr(slash + 1);
    std::optional<std::uint32_t> read = ReadPlainNumber(after, kLongestPrefix);
    // No plain prefix: a mask, which needs its three points and so is never a prefix too.
    if (!read) {
      const std::optional<std::uint32_t> mask = ReadAddress(after);
      if (mask) read = PrefixOfMask(*mask);
    }
    if (!read) return std::nullopt;
    prefix = *read;
    address = block.substr(0, slash);
  }
  std::optional<std::uint32_t> value = ReadAddress(address);
  if (!value) return std::nullopt;
  return BlockRange(*value, prefix);
}

}  // namespace tavrix
