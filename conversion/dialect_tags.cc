/*
 * Collects what is unusual about an address string as a set of bits, and writes such a set as
 * words. ReadDialectTags scans the whole text for single bytes, then takes its first word apart at
 * the points and passes each field to FieldTags. Bits are only added, so one tag may come from
 * several places, as kTrailingJunk does. PutDialectTags uses a bit's number as the index into
 * kTagNames, which ties that table to the order of the enum.
 */
#include "conversion/dialect_tags.h"

#include <cstring>
#include <iterator>

namespace tavrix {

namespace {

// Each tag's name, by its bit.
constexpr const char* kTagNames[] = {"leading-zero",  "hex",       "short-form", "whitespace",
                                     "trailing-junk", "non-ascii", "percent",    "trailing-dot",
                                     "exponent",      "based"};

constexpr std::size_t TotalNamesLength() {
  std::size_t length = std::size(kTagNames) - 1;  // the commas
  for (const char* name : kTagNames) length += std::char_traits<char>::length(name);
  return length;
}
// Ten names of 89 bytes together and nine commas make 98. A changed name stops the build until the
// constant follows, so buffers sized by it stay large enough.
static_assert(TotalNamesLength() == kLongestDialectTags);

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Gives 0 when at is the text's end, as it is after the sign of "1e+".
std::size_t CountDigits(std::string_view text, std::size_t at, bool (*is_digit)(char)) {
  std::size_t count = 0;
  while (at + count < text.size() && is_digit(text[at + count])) ++count;
  return count;
}

// The tags of one field of the address.
unsigned FieldTags(std::string_view field) {
  if (field.empty()) return 0;
  // The first byte decides alone; the rest of such a field is not looked at, so it gets no
  // kTrailingJunk from here.
  if (field[0] == '&') return kBased;
  if (!IsDigit(field[0])) return 0;
  unsigned tags = 0;
  std::size_t number = 0;  // the bytes of the field that its number holds
  if (field.size() >= 2 && field[0] == '0' && (field[1] == 'x' || field[1] == 'X')) {
    tags |= kHex;
    // In "0xC0z" the number holds 4 of the 5 bytes, so the field is tagged as hex and as trailing
    // junk; "0x" alone is only hex.
    number = 2 + CountDigits(field, 2, IsHexDigit);
  } else {
    if (field.size() >= 2 && field[0] == '0' && IsDigit(field[1])) tags |= kLeadingZero;
    number = CountDigits(field, 0, IsDigit);
    // An exponent: its letter, a sign or none, and one digit at least.
    if (number < field.size() && std::strchr("eEdD", field[number]) != nullptr) {
      std::size_t digits_at = number + 1;
      if (digits_at < field.size() && (field[digits_at] == '+' || field[digits_at] == '-')) {
        ++digits_at;
      }
      const std::size_t digits = CountDigits(field, digits_at, IsDigit);
      // Without digits the letter stays outside the number: "1e" keeps it at 1 byte and ends as
      // trailing junk, while "1e+2" takes all 4.
      if (digits > 0) {
        tags |= kExponent;
        number = digits_at + digits;
      }
    }
  }
  if (number < field.size()) tags |= kTrailingJunk;
  return tags;
}

}  // namespace

unsigned ReadDialectTags(std::string_view text) {
  unsigned tags = 0;
  for (char c : text) {
    if (IsWhite(c)) tags |= kWhitespace;
    // The cast matters where char is signed, as bytes above 127 are negative there.
    if (static_cast<unsigned char>(c) > 0x7F) tags |= kNonAscii;
    if (c == '%') tags |= kPercent;
  }
  std::size_t begin = 0;
  while (begin < text.size() && IsWhite(text[begin])) ++begin;
  std::size_t end = begin;
  while (end < text.size() && !IsWhite(text[end])) ++end;
  const std::string_view address = text.substr(begin, end - begin);
  for (std::size_t at = end; at < text.size(); ++at) {
    if (!IsWhite(text[at])) tags |= kTrailingJunk;
  }
  // An empty text or one of white space alone ends here, since back() needs a byte.
  if (address.empty()) return tags;
  if (address.back() == '.') tags |= kTrailingDot;

  // The short form and a fifth field count the fields before a trailing point, and how many of
  // them from the first on start with a digit.
  const std::string_view counted =
      address.back() == '.' ? address.substr(0, address.size() - 1) : address;
  std::size_t fields = 0;
  std::size_t leading_numbers = 0;
  for (std::size_t from = 0;;) {
    const std::size_t point = counted.find('.', from);
    // For the last field, point is npos and the count reaches past the end; substr cuts it there.
    const std::string_view field = counted.substr(from, point - from);
    tags |= FieldTags(field);
    // The equality stops the count at the first field without a leading digit: "1.a.3" stays at 1.
    if (leading_numbers == fields && !field.empty() && IsDigit(field[0])) ++leading_numbers;
    ++fields;
    if (point == std::string_view::npos) break;
    from = point + 1;
  }
  // Every field must start with a digit, so "1.2." is a short form but "1.example" is not.
  if (fields <= 3 && leading_numbers == fields) tags |= kShortForm;
  // Four leading numbers and more after them, as in "1.2.3.4.example", count as an address with
  // text behind it; a name of five words does not.
  if (fields > 4 && leading_numbers >= 4) tags |= kTrailingJunk;
  return tags;
}

std::size_t PutDialectTags(unsigned tags, char* out) {
  if (tags == 0) {
    *out = '-';
    return 1;
  }
  std::size_t length = 0;
  for (std::size_t bit = 0; bit < std::size(kTagNames); ++bit) {
    if ((tags & (1u << bit)) == 0) continue;
    if (length > 0) out[length++] = ',';
    const std::size_t name_length = std::strlen(kTagNames[bit]);
    std::memcpy(out + length, kTagNames[bit], name_length);
    length += name_length;
  }
  return length;
}

}  // namespace tavrix
