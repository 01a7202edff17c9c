#include "conversion/plain_pair.h"

#include "conversion/plain_lines.h"
#include "conversion/plain_quad.h"

namespace tavrix {

namespace {

// The bytes of the line end at at: LF, CR LF, or 0 for anything else.
inline std::size_t LineEnd(const unsigned char* at) {
  if (at[0] == '\n') return 1;
  return at[0] == '\r' && at[1] == '\n' ? 2 : 0;
}

// One field of 1 to 3 digits of 0 to 255 at at, stepping past it; false when there is none. Reads
// at most 3 bytes.
inline bool ReadField(const unsigned char*& at, std::uint32_t& field) {
  unsigned digit = static_cast<unsigned>(at[0]) - '0';
  if (digit > 9) return false;
  unsigned value = digit;
  digit = static_cast<unsigned>(at[1]) - '0';
  if (digit > 9) {
    at += 1;
  } else {
    value = value * 10 + digit;
    digit = static_cast<unsigned>(at[2]) - '0';
    if (digit > 9) {
      at += 2;
    } else {
      value = value * 10 + digit;
      at += 3;
    }
  }
  field = value;
  return value <= 255;
}

// A plain quad of fields 0 to 255 at at, stepping to the byte after it; false when there is none.
// Reads at most 16 bytes: the quad and the byte after it.
inline bool ReadQuad(const unsigned char*& at, std::uint32_t* value) {
  std::uint32_t quad = 0;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t field = 0;
    if (!ReadField(at, field)) return false;
    quad = quad << 8 | field;
    if (i < 3) {
      if (*at != '.') return false;
      ++at;
    }
  }
  *value = quad;
  return true;
}

// The two quads of a plain pair whose separator is one of the two bytes given, and its line end:
// the bytes of the line, or 0 when it is none.
inline std::size_t ReadPair(const char* line, char separator, char other_separator,
                            std::uint32_t* first, std::uint32_t* second) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line);
  if (!ReadQuad(at, first) || (*at != separator && *at != other_separator)) return 0;
  ++at;
  if (!ReadQuad(at, second)) return 0;
  const std::size_t end = LineEnd(at);
  if (end == 0) return 0;
  return static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(line)) + end;
}

inline std::size_t ReadMaskedBlockValues(const char* line, std::uint32_t* bounds) {
  std::uint32_t address = 0, mask = 0;
  const std::size_t taken = ReadPair(line, '/', '/', &address, &mask);
  if (taken == 0) return 0;
  const std::optional<std::uint32_t> prefix = PrefixOfMask(mask);
  if (!prefix) return 0;
  const AddressRange range = BlockRange(address, *prefix);
  bounds[0] = range.first;
  bounds[1] = range.last;
  return taken;
}

inline std::size_t ReadRangeValues(const char* line, std::uint32_t* bounds) {
  const std::size_t taken = ReadPair(line, '-', ' ', &bounds[0], &bounds[1]);
  return taken != 0 && bounds[0] <= bounds[1] ? taken : 0;
}

}  // namespace

std::size_t ReadPlainMaskedBlock(const char* at, AddressRange* range) {
  std::uint32_t bounds[2];
  const std::size_t taken = ReadMaskedBlockValues(at, bounds);
  if (taken != 0) *range = {bounds[0], bounds[1]};
  return taken;
}

std::size_t ReadPlainRange(const char* at, AddressRange* range) {
  std::uint32_t bounds[2];
  const std::size_t taken = ReadRangeValues(at, bounds);
  if (taken != 0) *range = {bounds[0], bounds[1]};
  return taken;
}

std::size_t ReadPlainRanges(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next) {
  return ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, 0, most, next, ReadRangeValues);
}

std::size_t ReadPlainBlockLines(const char* at, const char* end, std::uint32_t* bounds,
                                std::size_t most, const char** next) {
  std::size_t count = 0;
  for (;;) {
    count += ReadPlainBlocks(at, end, bounds + 2 * count, most - count, &at);
    if (count == most) break;
    const std::size_t masked = ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, count, most,
                                              &at, ReadMaskedBlockValues) -
                               count;
    count += masked;
    if (masked == 0 || count == most) break;
  }
  *next = at;
  return count;
}

}  // namespace tavrix
