// The numbers-and-dots notation that inet_aton's rules and the URL Standard's IPv4 parser share:
// one to four numbers joined by points, each hexadecimal, octal or decimal, the last filling the
// bytes that the others leave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavrix {

// The value of `c` as a digit of `base` (at most 16; letters in either case), or -1 when it is
// none.
inline int DigitOfBase(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

// The address of `count` numbers, one to four (a.b.c.d, a.b.c, a.b or a): every number but the
// last one byte, the last filling the bytes that are left; nothing when one does not fit.
std::optional<std::uint32_t> JoinAddressNumbers(const std::uint64_t* numbers, std::size_t count);

}  // namespace tavrix
