#include "conversion/convert_address.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "conversion/read_number.h"

namespace tavrix {

namespace {

constexpr char kDelimiter = '.';
constexpr int kFieldCount = 4;

// The field's number rounded to the nearest integer, ties to even; -1 when it lies outside 0..255.
int FieldValue(std::string_view field) {
  long double number = ReadNumber(field);
  // Range first, on the extended value, so that huge numbers, infinities and NaN never reach
  // the integer conversion; -0.5 and 255.5 still pass here and are decided by the rounding.
  if (!(number >= -1.0L && number <= 256.0L)) return -1;
  long long rounded = std::llrintl(number);
  return rounded >= 0 && rounded <= 255 ? static_cast<int>(rounded) : -1;
}

}  // namespace

std::optional<std::uint32_t> ReadAddress(std::string_view address) {
  // One pass, field by field, left to right; a fourth point or a field out of range ends it at
  // once. A field of plain decimal digits, or none, needs no floating point: it is exactly the
  // integer that its digits spell, which is what ReadNumber would give and the rounding keep.
  const char* at = address.data();
  const char* const end = at + address.size();
  std::uint32_t result = 0;
  for (int field = 0; field < kFieldCount; ++field) {
    const char* const start = at;
    unsigned value = 0;
    for (; at != end && *at >= '0' && *at <= '9'; ++at) {
      if (value <= 255) value = value * 10 + static_cast<unsigned>(*at - '0');
    }
    if (at == end || *at == kDelimiter) {
      if (value > 255) return std::nullopt;
    } else {
      // Anything else in the field: the lenient reader over the whole field, in place.
      const void* point = std::memchr(at, kDelimiter, static_cast<std::size_t>(end - at));
      at = point != nullptr ? static_cast<const char*>(point) : end;
      int read = FieldValue(std::string_view(start, static_cast<std::size_t>(at - start)));
      if (read < 0) return std::nullopt;
      value = static_cast<unsigned>(read);
    }
    result = result * 256 + value;
    // Three points, one after each of the first three fields, and none after the fourth.
    if (field < kFieldCount - 1) {
      if (at == end) return std::nullopt;
      ++at;
    } else if (at != end) {
      return std::nullopt;
    }
  }
  return result;
}

std::uint32_t ConvertAddress(std::string_view address) { return ReadAddress(address).value_or(0); }

}  // namespace tavrix
