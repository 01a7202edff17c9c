#include "conversion/strict_address.h"

#include <cstddef>

namespace tavrix {

namespace {

constexpr int kFields = 4;
constexpr std::size_t kLongestField = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint32_t> ReadStrictAddress(std::string_view text) {
  std::uint32_t value = 0;
  std::size_t at = 0;
  for (int field = 0; field < kFields; ++field) {
    if (field > 0) {
      if (at == text.size() || text[at] != '.') return std::nullopt;
      ++at;
    }
    const std::size_t first = at;
    std::uint32_t number = 0;
    // Three digits at most keep the number within 999, so it cannot overflow; a fourth stays
    // unread and fails the next point check or, after the last field, the end check.
    for (; at < text.size() && IsDigit(text[at]) && at - first < kLongestField; ++at) {
      number = number * 10 + static_cast<std::uint32_t>(text[at] - '0');
    }
    const std::size_t digits = at - first;
    if (digits == 0 || (digits > 1 && text[first] == '0') || number > 255) return std::nullopt;
    value = value << 8 | number;
  }
  if (at != text.size()) return std::nullopt;
  return value;
}

}  // namespace tavrix
