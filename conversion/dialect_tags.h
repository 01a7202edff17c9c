// Why an address string is not plain: the tags that the dialect check writes beside its readings.
#pragma once

#include <cstddef>
#include <string_view>

namespace tavrix {

// The tags as bits, in the order in which they are written.
enum DialectTag : unsigned {
  kLeadingZero = 1u << 0,   // a field of the address starts with "0" and a digit
  kHex = 1u << 1,           // a field starts with "0x" or "0X"
  kShortForm = 1u << 2,     // one to three fields of numbers, one trailing point aside
  kWhitespace = 1u << 3,    // a space, tab, line feed, vertical tab, form feed or carriage return
  kTrailingJunk = 1u << 4,  // a number's field goes on past its number, or text follows the address
  kNonAscii = 1u << 5,      // a byte above 127
  kPercent = 1u << 6,       // a "%"
  kTrailingDot = 1u << 7,   // the address ends with a point
  kExponent = 1u << 8,      // a field is digits, "e", "E", "d" or "D", a sign or none, and digits
  kBased = 1u << 9,         // a field starts with "&", a based integer such as "&HC0"
};

// The tags of `text`. Its address is its first word: from its first byte that is no white space
// to the next white space; the field tags look at that word's fields, the parts between its points.
unsigned ReadDialectTags(std::string_view text);

// The names of every tag "leading-zero,hex,short-form,whitespace,trailing-junk,non-ascii,percent,
// trailing-dot,exponent,based": the most bytes that PutDialectTags writes.
inline constexpr std::size_t kLongestDialectTags = 98;

// The names of `tags` joined by commas, in the order of their bits, or "-" for none, written at
// `out`; gives their count.
std::size_t PutDialectTags(unsigned tags, char* out);

}  // namespace tavrix
