/*
 * Packs one to four parsed numbers into one address, refusing any that overflows its bytes.
 */
#include "conversion/numbers_and_dots.h"

namespace tavrix {

std::optional<std::uint32_t> JoinAddressNumbers(const std::uint64_t* numbers, std::size_t count) {
  std::uint64_t address = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
    address |= numbers[i] << (8 * (3 - i));
  }
  // With count 2, the last number has 24 bits.
  if (numbers[count - 1] >> (8 * (5 - count)) != 0) return std::nullopt;
  return static_cast<std::uint32_t>(address | numbers[count - 1]);
}

}  // namespace tavrix
