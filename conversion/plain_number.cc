/*
 * Skips blanks, gathers digits in a 64-bit value, skips blanks again, and gives the value only if
 * that reached the text's end.
 */
#include "conversion/plain_number.h"

#include <cstddef>

namespace tavrix {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::uint32_t> ReadPlainNumber(std::string_view text, std::uint32_t largest) {
  std::size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  const std::size_t first_digit = at;
  // 64 bits hold the largest step, 4294967295 * 10 + 9; with largest 32, "330" stops growing at 33
  // and is refused.
  std::uint64_t value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    // Past largest it stays past it, however many digits follow: no overflow.
    if (value <= largest) value = value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  if (at == first_digit || value > largest) return std::nullopt;
  while (at < text.size() && IsBlank(text[at])) ++at;
  if (at != text.size()) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace tavrix
