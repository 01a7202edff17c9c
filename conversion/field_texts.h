// The 256 field texts of the dotted form, each with its point, and the dotted writer that copies
// them: the list's dotted lines, one 4-byte copy a field.
#pragma once

#include <cstdint>
#include <cstring>

namespace tavrix {

// Each byte's text and a point after it, in four bytes, and the count of its digits.
struct FieldTexts {
  char text[256][4];
  unsigned char digits[256];
  constexpr FieldTexts() : text(), digits() {
    for (int i = 0; i < 256; ++i) {
      int count = 0;
      if (i >= 100) text[i][count++] = static_cast<char>('0' + i / 100);
      if (i >= 10) text[i][count++] = static_cast<char>('0' + i / 10 % 10);
      text[i][count++] = static_cast<char>('0' + i % 10);
      text[i][count] = '.';
      digits[i] = static_cast<unsigned char>(count);
    }
  }
};
inline constexpr FieldTexts kFieldTexts;

// The dotted form of value at out, the last field's point and up to two bytes more filled beyond
// it (at most 16 bytes from out); gives the end of the form.
inline char* PutDottedFields(std::uint32_t value, char* out) {
  for (int shift = 24; shift > 0; shift -= 8) {
    const unsigned byte = (value >> shift) & 0xFF;
    std::memcpy(out, kFieldTexts.text[byte], 4);
    out += kFieldTexts.digits[byte] + 1;
  }
  const unsigned byte = value & 0xFF;
  std::memcpy(out, kFieldTexts.text[byte], 4);
  return out + kFieldTexts.digits[byte];
}

}  // namespace tavrix
