/*
 * Reads the parts from left to right, each in the base that its own first bytes choose, without
 * checking their ranges. The values and their count then go to JoinAddressNumbers, which gives the
 * result.
 */
#include "conversion/classic_address.h"

#include <cstddef>

#include "conversion/numbers_and_dots.h"

namespace tavrix {

namespace {

constexpr std::size_t kMostParts = 4;

// Past this a part's value stays past it, however many digits follow: no overflow.
constexpr std::uint64_t kPastAnyPart = std::uint64_t{1} << 32;

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<std::uint32_t> ReadClassicAddress(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  std::uint64_t parts[kMostParts];
  std::size_t count = 0;
  std::size_t at = 0;
  for (;;) {
    // A missing part, as in "1..2" or after the point of "1.", gives nothing, and so does a fifth
    // part.
    if (at == text.size() || DigitOfBase(text[at], 10) < 0 || count == kMostParts) {
      return std::nullopt;
    }
    int base = 10;
    if (text[at] == '0') {
      // The "0" is not skipped but read as an octal digit, so "0" alone is the value 0.
      base = 8;
      if (at + 1 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
        base = 16;
        at += 2;
        if (at == text.size() || DigitOfBase(text[at], 16) < 0) return std::nullopt;
      }
    }
    std::uint64_t value = 0;
    for (int digit; at < text.size() && (digit = DigitOfBase(text[at], base)) >= 0; ++at) {
      // The last step taken gives at most (2^32 - 1) * 16 + 15, well within 64 bits; further
      // digits are still passed over, so the part ends where its digits do.
      if (value < kPastAnyPart)
        value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    parts[count++] = value;
    if (at == text.size() || IsCSpace(text[at])) break;
    if (text[at] != '.') return std::nullopt;
    ++at;
  }
  return JoinAddressNumbers(parts, count);
}

}  // namespace tavrix
