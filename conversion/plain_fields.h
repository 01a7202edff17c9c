// The pieces of a plain line that every reader of one shares, portable and SSSE3 alike: a line
// end, a field of 1 to 3 digits, a quad's fields, a block's prefix, a quad's value, a masked
// block's bounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/address_block.h"

namespace tavrix {

// The value of a quad's four fields, or 0 when one exceeds 255.
inline std::uint32_t QuadValue(unsigned f0, unsigned f1, unsigned f2, unsigned f3) {
  if ((f0 | f1 | f2 | f3) > 255) return 0;
  return f0 << 24 | f1 << 16 | f2 << 8 | f3;
}

// The bytes of the line end at `at`: LF, CR LF, or 0 for anything else. Reads `at[0]`, and
// `at[1]` after a CR.
inline std::size_t LineEnd(const unsigned char* at) {
  if (at[0] == '\n') return 1;
  return at[0] == '\r' && at[1] == '\n' ? 2 : 0;
}

// One field of 1 to 3 digits at *`at`, stepping past it; false when there is no digit. Reads at
// most 3 bytes.
inline bool ReadField(const unsigned char*& at, unsigned& field) {
  unsigned digit = static_cast<unsigned>(at[0]) - '0';
  if (digit > 9) return false;
  field = digit;
  for (int i = 1; i < 3; ++i) {
    digit = static_cast<unsigned>(at[i]) - '0';
    if (digit > 9) {
      at += i;
      return true;
    }
    field = field * 10 + digit;
  }
  at += 3;
  return true;
}

// Four fields of 1 to 3 digits with a point between each two at *`at`, stepping to the byte after
// the fourth; false when they are none. Reads at most 16 bytes: the quad and the byte after it.
inline bool ReadQuadFields(const unsigned char*& at, unsigned* fields) {
  for (int i = 0; i < 4; ++i) {
    if (!ReadField(at, fields[i])) return false;
    if (i < 3) {
      if (*at != '.') return false;
      ++at;
    }
  }
  return true;
}

// Whether every one of a quad's four fields is at most 255.
inline bool FieldsAreBytes(const unsigned* fields) {
  return (fields[0] | fields[1] | fields[2] | fields[3]) <= 255;
}

// The prefix of 1 or 2 digits, 0 to 32, and the line end at `at`, after a block's "/": the bytes
// up to the line's end, or 0 when they are no such prefix and line end. Reads at most 4 bytes.
inline std::size_t ReadPrefix(const unsigned char* at, std::uint32_t* prefix) {
  const unsigned first = static_cast<unsigned>(at[0]) - '0';
  if (first > 9) return 0;
  const unsigned second = static_cast<unsigned>(at[1]) - '0';
  std::size_t digits = 1;
  unsigned value = first;
  if (second <= 9) {
    digits = 2;
    value = first * 10 + second;
  }
  const std::size_t end = LineEnd(at + digits);
  if (end == 0 || value > kLongestPrefix) return 0;
  *prefix = value;
  return digits + end;
}

// A masked block's first and last number from its address and mask, into `bounds`; false when the
// mask is not contiguous. The range of the mask's prefix (BlockRange), from the mask itself.
inline bool MaskedBlockBounds(std::uint32_t address, std::uint32_t mask, std::uint32_t* bounds) {
  if (!IsContiguousMask(mask)) return false;
  bounds[0] = address & mask;
  bounds[1] = address | ~mask;
  return true;
}

}  // namespace tavrix
