/*
 * Both readers share one routine that takes a line's digits and line end in a single pass; the
 * batch repeats it through ReadLineByLine.
 */
#include "conversion/plain_number_line.h"

#include "conversion/plain_lines.h"

namespace tavrix {

namespace {

constexpr std::uint64_t kLargestValue = 4294967295;

inline std::size_t ReadOne(const char* line, std::uint32_t* value) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line);
  std::uint64_t number = 0;
  std::size_t digits = 0;
  for (; digits < 10; ++digits) {
    // A byte below '0' wraps to a huge unsigned value, so one comparison rejects both sides.
    const unsigned digit = static_cast<unsigned>(at[digits]) - '0';
    if (digit > 9) break;
    number = number * 10 + digit;
  }
  if (digits == 0 || number > kLargestValue) return 0;
  if (at[digits] == '\n') {
    *value = static_cast<std::uint32_t>(number);
    return digits + 1;
  }
  // After 10 digits this looks at bytes 10 and 11, the window's last; an eleventh digit matches
  // neither line end and gives 0.
  if (at[digits] == '\r' && at[digits + 1] == '\n') {
    *value = static_cast<std::uint32_t>(number);
    return digits + 2;
  }
  return 0;
}

}  // namespace

std::size_t ReadPlainNumberLine(const char* at, std::uint32_t* value) { return ReadOne(at, value); }

std::size_t ReadPlainNumberLines(const char* at, const char* end, std::uint32_t* values,
                                 std::size_t most, const char** next) {
  return ReadLineByLine(at, end, kPlainNumberWindow, 1, values, 0, most, next, ReadOne);
}

}  // namespace tavrix
