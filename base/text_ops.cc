/*
 * Builds new strings byte by byte and leaves the arguments unchanged, turning positions that count
 * from 1 into std::string's indexes and back.
 */
#include "base/text_ops.h"

namespace tavrix {

namespace {

// The capital of a byte: ASCII letters, and the lower-case letters of code page 437 that have one.
char UpperByte(char c) {
  // Unsigned first: where char is signed, 0x84 would be negative and match no case.
  unsigned char b = static_cast<unsigned char>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 'a' + 'A');
  switch (b) {
    case 0x84:
      return static_cast<char>(0x8E);
    case 0x94:
      return static_cast<char>(0x99);
    case 0x81:
      return static_cast<char>(0x9A);
    case 0x82:
      return static_cast<char>(0x90);
    case 0xA4:
      return static_cast<char>(0xA5);
    case 0x86:
      return static_cast<char>(0x8F);
    case 0x87:
      return static_cast<char>(0x80);
    default:
      return c;
  }
}

}  // namespace

Text UpperCase(const Text& text) {
  Text upper = text;
  for (char& c : upper) c = UpperByte(c);
  return upper;
}

Text Slice(const Text& text, std::size_t start, std::size_t count) {
  // Tested first, since substr throws when its index lies past the end.
  if (start < 1 || start > text.size()) return Text();
  // A count past the end is cut: "abc" from 2 for 9 gives "bc".
  return text.substr(start - 1, count);
}

Text RemoveTrailingBlanks(const Text& text) {
  std::size_t end = text.size();
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::size_t Search(const Text& text, const Text& pattern) {
  std::size_t found = text.find(pattern);
  // Index 2 becomes position 3; an empty pattern gives 1.
  return found == Text::npos ? 0 : found + 1;
}

}  // namespace tavrix
