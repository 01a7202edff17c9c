#include "conversion/classic_address.h"

#include <cstddef>

namespace tavrix {

namespace {

constexpr int kMostParts = 4;

// Past this a part's value stays past it, however many digits follow: no overflow.
constexpr std::uint64_t kPastAnyPart = std::uint64_t{1} << 32;

// The value of `c` as a digit of `base`, or -1 when it is none.
int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  return value < base ? value : -1;
}

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<std::uint32_t> ReadClassicAddress(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::uint64_t parts[kMostParts];
  int count = 0;
  std::size_t at = 0;
  for (;;) {
    if (at == text.size() || DigitValue(text[at], 10) < 0 || count == kMostParts) {
      return std::nullopt;
    }
    int base = 10;
    if (text[at] == '0') {
      base = 8;
      if (at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
        if (at == text.size() || DigitValue(text[at], 16) < 0) return std::nullopt;
      }
    }
    std::uint64_t value = 0;
    for (int digit; at < text.size() && (digit = DigitValue(text[at], base)) >= 0; ++at) {
      if (value < kPastAnyPart)
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    parts[count++] = value;
    if (at == text.size() || IsCSpace(text[at])) break;
    if (text[at] != '.') return std::nullopt;
    ++at;
  }
  // Every part but the last is one byte; the last fills the bytes that are left.
  std::uint64_t address = 0;
  for (int i = 0; i + 1 < count; ++i) {
    if (parts[i] > 255) return std::nullopt;
    address |= parts[i] << (8 * (3 - i));
  }
  const int last_bits = 8 * (kMostParts - count + 1);
  if (parts[count - 1] >> last_bits != 0) return std::nullopt;
  return static_cast<std::uint32_t>(address | parts[count - 1]);
}

}  // namespace tavrix
