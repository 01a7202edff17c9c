#include "converter/convert_address.h"

#include <cmath>
#include <cstddef>
#include <string_view>

#include "converter/read_number.h"

namespace {

constexpr char kDelimiter = '.';
constexpr int kFieldCount = 4;

// The field's number rounded to the nearest integer, ties to even; -1 when it lies outside 0..255.
int FieldValue(std::string_view field) {
  long double number = ReadNumberIn(field);
  // Range first, on the extended value, so that huge numbers, infinities and NaN never reach
  // the integer conversion; -0.5 and 255.5 still pass here and are decided by the rounding.
  if (!(number >= -1.0L && number <= 256.0L)) return -1;
  long long rounded = std::llrintl(number);
  return rounded >= 0 && rounded <= 255 ? static_cast<int>(rounded) : -1;
}

}  // namespace

std::uint32_t ConvertAddress(const Text& address) {
  // The three points, found in one pass; a fourth makes the address invalid at once.
  std::size_t points[kFieldCount - 1];
  int found = 0;
  for (std::size_t at = 0; at < address.size(); ++at) {
    if (address[at] != kDelimiter) continue;
    if (found == kFieldCount - 1) return 0;
    points[found++] = at;
  }
  if (found != kFieldCount - 1) return 0;

  // Fields are read in place, left to right; the first one out of range ends the conversion.
  std::string_view text(address);
  std::uint32_t result = 0;
  std::size_t start = 0;
  for (int field = 0; field < kFieldCount; ++field) {
    std::size_t stop = field < kFieldCount - 1 ? points[field] : text.size();
    int value = FieldValue(text.substr(start, stop - start));
    if (value < 0) return 0;
    result = result * 256 + static_cast<std::uint32_t>(value);
    start = stop + 1;
  }
  return result;
}
