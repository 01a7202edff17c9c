/*
 * Turns 32-bit values into dotted text by two routes: a single address is built digit by digit and
 * touches only the bytes it counts, while lists copy ready four-byte field texts and may write
 * past a line's end.
 */
#include "conversion/dotted_address.h"

#include <cstddef>
#include <cstring>

#include "conversion/field_texts.h"

namespace tavrix {

namespace {

template <std::size_t kSize>
char* PutLines(const std::uint32_t* values, std::size_t count, const char* line_end, char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // The last field's copy leaves a point at the returned end, so the line end must be written
    // after it.
    out = PutDottedFields(values[i], out);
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
    // Tests the whole byte, not the digit, so 105 keeps its middle 0.
    if (byte >= 10) *at++ = static_cast<char>('0' + byte / 10 % 10);
    *at++ = static_cast<char>('0' + byte % 10);
    if (shift != 0) *at++ = '.';
  }
  return static_cast<int>(at - out);
}

Text DottedAddress(std::uint32_t value) {
  char dotted[kLongestDottedAddress];
  // The buffer gets no terminator, so the count goes along.
  return Text(dotted, static_cast<std::size_t>(PutDottedAddress(value, dotted)));
}

char* PutDottedLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                     char* out) {
  // The line end's size a constant in each loop, so that its copy is a plain store.
  if (line_end.size() == 1) return PutLines<1>(values, count, line_end.data(), out);
  if (line_end.size() == 2) return PutLines<2>(values, count, line_end.data(), out);
  for (std::size_t i = 0; i < count; ++i) {
    out = PutDottedFields(values[i], out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

}  // namespace tavrix
