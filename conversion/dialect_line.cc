/*
 * Gathers four readings of one string into an array, sums them up as one word, and writes word,
 * readings, tags and string one after the other. The array's order is the order of the columns.
 * Each Put helper writes at the place it is given, adds no NUL and returns its length, from which
 * the next place follows.
 */
#include "conversion/dialect_line.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "conversion/classic_address.h"
#include "conversion/convert_address.h"
#include "conversion/strict_address.h"
#include "conversion/url_host_address.h"

namespace tavrix {

namespace {

// One column's reading of the string.
struct Reading {
  // False shows as "?" and keeps the column out of the verdict; true without an address is a
  // refusal, shown as "-".
  bool judged;
  std::optional<std::uint32_t> address;
};

// The values index kVerdictWords, so both must keep one order. DialectLineDisagrees spells two of
// the words again and must follow any change to them.
enum class Verdict { kSame, kNone, kSplit, kConflict };

// Each verdict's word, by its value.
constexpr const char* kVerdictWords[] = {"same", "none", "split", "conflict"};

Verdict VerdictOf(const Reading* readings, std::size_t count) {
  std::optional<std::uint32_t> seen;
  bool some_address = false;
  bool some_none = false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!readings[i].judged) continue;
    if (!readings[i].address) {
      some_none = true;
      continue;
    }
    if (seen && *seen != *readings[i].address) return Verdict::kConflict;
    seen = readings[i].address;
    some_address = true;
  }
  if (some_address && some_none) return Verdict::kSplit;
  return some_address ? Verdict::kSame : Verdict::kNone;
}

std::size_t PutWord(const char* word, char* out) {
  const std::size_t length = std::strlen(word);
  std::memcpy(out, word, length);
  return length;
}

std::size_t PutReading(const Reading& reading, char* out) {
  if (!reading.judged) return PutWord("?", out);
  if (!reading.address) return PutWord("-", out);
  return static_cast<std::size_t>(PutDottedAddress(*reading.address, out));
}

// The bytes that the line writes as "\xHH": the controls, DEL, those above it, and the backslash
// that would otherwise read as the start of one.
bool IsWrittenInHex(unsigned char byte) { return byte < 0x20 || byte >= 0x7F || byte == '\\'; }

std::size_t PutVisibleBytes(std::string_view text, char* out) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::size_t length = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (!IsWrittenInHex(byte)) {
      out[length++] = c;
      continue;
    }
    // A tab comes out as "\x09" and a line feed as "\x0A", so the string can add neither a column
    // nor a line.
    out[length++] = '\\';
    out[length++] = 'x';
    out[length++] = kHexDigits[byte >> 4];
    out[length++] = kHexDigits[byte & 15];
  }
  return length;
}

}  // namespace

std::size_t PutDialectLine(std::string_view text, char* out) {
  // The room promised for the line counts four bytes for each byte of the string, so a longer
  // string could overrun it.
  if (text.size() > kLongestJudgedString) return 0;
  const UrlHostReading url = ReadUrlHostAddress(text);
  const std::uint32_t own = ConvertAddress(text);
  const Reading readings[] = {
      {true, ReadStrictAddress(text)},
      {true, ReadClassicAddress(text)},
      {url.host != UrlHost::kNotJudged,
       url.host == UrlHost::kAddress ? std::optional<std::uint32_t>(url.address) : std::nullopt},
      {true, own != 0 ? std::optional<std::uint32_t>(own) : std::nullopt},
  };
  std::size_t length =
      PutWord(kVerdictWords[static_cast<int>(VerdictOf(readings, std::size(readings)))], out);
  for (const Reading& reading : readings) {
    out[length++] = '\t';
    length += PutReading(reading, out + length);
  }
  out[length++] = '\t';
  length += PutDialectTags(ReadDialectTags(text), out + length);
  out[length++] = '\t';
  return length + PutVisibleBytes(text, out + length);
}

bool DialectLineDisagrees(std::string_view line) {
  // The tab makes the whole first column match. The empty line that a string too long leaves gives
  // false.
  return line.starts_with("split\t") || line.starts_with("conflict\t");
}

}  // namespace tavrix
