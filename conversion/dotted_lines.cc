/*
 * Writes single addresses or pairs of them as lines by copying ready field texts.
 */
#include "conversion/dotted_lines.h"

#include <cstring>

#include "conversion/field_texts.h"

namespace tavrix {

char* PutAddressDottedLines(const std::uint32_t* values, std::size_t count,
                            std::string_view line_end, char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // A 0 adds no text but still gets its line end, so output lines stay in step with the values.
    if (values[i] != 0) out = PutDottedFields(values[i], out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

char* PutDottedPairLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                         char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // The blank then replaces the point left at this form's end.
    out = PutDottedFields(values[2 * i], out);
    *out++ = ' ';
    out = PutDottedFields(values[2 * i + 1], out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

}  // namespace tavrix
