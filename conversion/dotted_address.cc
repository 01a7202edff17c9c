#include "conversion/dotted_address.h"

#include <cstddef>
#include <cstring>

namespace tavrix {

namespace {

// Each byte's text and a point after it, in four bytes, and the count of its digits: a field is
// one 4-byte copy from the table.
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
constexpr FieldTexts kFieldTexts;

// The dotted form at out, the last field's point and up to two bytes more filled beyond it; gives
// the end of the form.
inline char* PutDotted(std::uint32_t value, char* out) {
  for (int shift = 24; shift > 0; shift -= 8) {
    const unsigned byte = (value >> shift) & 0xFF;
    std::memcpy(out, kFieldTexts.text[byte], 4);
    out += kFieldTexts.digits[byte] + 1;
  }
  const unsigned byte = value & 0xFF;
  std::memcpy(out, kFieldTexts.text[byte], 4);
  return out + kFieldTexts.digits[byte];
}

template <std::size_t kSize>
char* PutLines(const std::uint32_t* values, std::size_t count, const char* line_end, char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    out = PutDotted(values[i], out);
    std::memcpy(out, line_end, kSize);
    out += kSize;
  }
  return out;
}

}  // namespace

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

char* PutDottedLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                     char* out) {
  // The line end's size a constant in each loop, so that its copy is a plain store.
  if (line_end.size() == 1) return PutLines<1>(values, count, line_end.data(), out);
  if (line_end.size() == 2) return PutLines<2>(values, count, line_end.data(), out);
  for (std::size_t i = 0; i < count; ++i) {
    out = PutDotted(values[i], out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

}  // namespace tavrix
