#include "conversion/dotted_address.h"

#include <cstddef>

namespace tavrix {

int PutDottedAddress(std::uint32_t value, char* out) {
  char* at = out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    unsigned byte = (value >> shift) & 0xFF;
    if (byte >= 100) *at++ = static_cast<char>('0' + byte / 100);
    if (byte >= 10) *at++ = static_cast<char>('0' + byte / 10 % 10);
    *at++ = static_cast<char>('0' + byte % 10);
    if (shift != 0) *at++ = '.';
  }
  return static_cast<int>(at - out);
}

Text DottedAddress(std::uint32_t value) {
  char dotted[kLongestDottedAddress];
  return Text(dotted, static_cast<std::size_t>(PutDottedAddress(value, dotted)));
}

}  // namespace tavrix
