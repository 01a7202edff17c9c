// Plain pairs in SSSE3: the plain-quad kernel on each of the two quads, the second read from the
// byte after the separator that ends the first; the batch loop of the plain-quad kernel over them.
#include "conversion/plain_pair.h"
#include "conversion/plain_quad.h"
#include "conversion/plain_quad_ssse3.h"

#ifdef TAVRIX_SSSE3

#include "conversion/plain_fields.h"

namespace tavrix {

namespace {

using namespace ssse3;

// The plain quad of fields 0 to 255 at the start of the 16 bytes at `line`, ended by the first
// byte that is neither a digit nor a point, whose place *`length` gets; false when there is no such
// byte among the 16, the bytes before it are no plain quad, or a field exceeds 255. Reads
// [line, line + 16).
TAVRIX_SSSE3 inline bool ReadByteQuad(const char* line, unsigned* length, std::uint32_t* value) {
  const Classified classified = Classify(line);
  const unsigned others = classified.others();
  if (others == 0) return false;
  *length = LowestBit(others);
  bool over = false;
  return QuadFields(classified, *length, value, &over) && !over;
}

// The two quads of a plain pair whose separator is `separator` or `other_separator`: the bytes
// up to the second quad's end, or 0 when they are none. Reads [line, line + 16) and the 16 bytes
// after the separator, within [line, line + kPlainPairWindow). Always inlined: a call for each line
// costs a sixth of the batch.
[[gnu::always_inline]] TAVRIX_SSSE3 inline std::size_t ReadPairQuads(const char* line,
                                                                     char separator,
                                                                     char other_separator,
                                                                     std::uint32_t* first,
                                                                     std::uint32_t* second) {
  unsigned first_length = 0, second_length = 0;
  if (!ReadByteQuad(line, &first_length, first)) return 0;
  const char middle = line[first_length];
  if (middle != separator && middle != other_separator) return 0;
  if (!ReadByteQuad(line + first_length + 1, &second_length, second)) return 0;
  return first_length + 1 + second_length;
}

// The pair at `line`, its end unknown: the bytes of the line with its line end, or 0.
TAVRIX_SSSE3 inline std::size_t ReadPair(const char* line, char separator, char other_separator,
                                         std::uint32_t* first, std::uint32_t* second) {
  const std::size_t quads = ReadPairQuads(line, separator, other_separator, first, second);
  if (quads == 0) return 0;
  const std::size_t end = LineEnd(reinterpret_cast<const unsigned char*>(line) + quads);
  return end == 0 ? 0 : quads + end;
}

// The pair at `line` whose first LF is at `line + lf`: its quads end where ReadPairQuads finds
// them, and the line end must be that LF, or a CR right before it.
TAVRIX_SSSE3 inline bool ReadKnownPair(const char* line, std::size_t lf, char separator,
                                       char other_separator, std::uint32_t* first,
                                       std::uint32_t* second) {
  if (lf >= kPlainPairWindow) return false;
  const std::size_t quads = ReadPairQuads(line, separator, other_separator, first, second);
  return quads != 0 && (quads == lf || (quads + 1 == lf && line[quads] == '\r'));
}

// Plain masked blocks for the batch loop: a block's first and last number a line.
struct MaskedBlockLines {
  static constexpr std::size_t kWindow = kPlainPairWindow;
  static constexpr std::size_t kValues = 2;
  TAVRIX_SSSE3 static bool ReadKnownLine(const char* line, std::size_t lf, std::uint32_t* out) {
    std::uint32_t address = 0, mask = 0;
    return ReadKnownPair(line, lf, '/', '/', &address, &mask) &&
           MaskedBlockBounds(address, mask, out);
  }
  TAVRIX_SSSE3 static std::size_t ReadLine(const char* line, std::uint32_t* out) {
    std::uint32_t address = 0, mask = 0;
    const std::size_t taken = ReadPair(line, '/', '/', &address, &mask);
    return taken != 0 && MaskedBlockBounds(address, mask, out) ? taken : 0;
  }
};

// Plain ranges for the batch loop: a range's first and last number a line, the first not after
// the last.
struct RangeLines {
  static constexpr std::size_t kWindow = kPlainPairWindow;
  static constexpr std::size_t kValues = 2;
  TAVRIX_SSSE3 static bool ReadKnownLine(const char* line, std::size_t lf, std::uint32_t* out) {
    return ReadKnownPair(line, lf, '-', ' ', &out[0], &out[1]) && out[0] <= out[1];
  }
  TAVRIX_SSSE3 static std::size_t ReadLine(const char* line, std::uint32_t* out) {
    const std::size_t taken = ReadPair(line, '-', ' ', &out[0], &out[1]);
    return taken != 0 && out[0] <= out[1] ? taken : 0;
  }
};

// A single line through its batch loop's line reader, as a range.
template <class Lines>
TAVRIX_SSSE3 inline std::size_t ReadAsRange(const char* at, AddressRange* range) {
  std::uint32_t bounds[2];
  const std::size_t taken = Lines::ReadLine(at, bounds);
  if (taken != 0) *range = {bounds[0], bounds[1]};
  return taken;
}

}  // namespace

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainMaskedBlockSsse3(const char* at,
                                                                      AddressRange* range) {
  return ReadAsRange<MaskedBlockLines>(at, range);
}

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainRangeSsse3(const char* at,
                                                                AddressRange* range) {
  return ReadAsRange<RangeLines>(at, range);
}

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainMaskedBlocksSsse3(
    const char* at, const char* end, std::uint32_t* bounds, std::size_t most, const char** next) {
  return ReadLines<MaskedBlockLines>(at, end, bounds, most, next);
}

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainRangesSsse3(const char* at, const char* end,
                                                                 std::uint32_t* bounds,
                                                                 std::size_t most,
                                                                 const char** next) {
  return ReadLines<RangeLines>(at, end, bounds, most, next);
}

}  // namespace tavrix

#else

namespace tavrix {

std::size_t ReadPlainMaskedBlockSsse3(const char* at, AddressRange* range) {
  return ReadPlainMaskedBlockPortable(at, range);
}

std::size_t ReadPlainRangeSsse3(const char* at, AddressRange* range) {
  return ReadPlainRangePortable(at, range);
}

std::size_t ReadPlainMaskedBlocksSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                       std::size_t most, const char** next) {
  return ReadPlainMaskedBlocksPortable(at, end, bounds, most, next);
}

std::size_t ReadPlainRangesSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                 std::size_t most, const char** next) {
  return ReadPlainRangesPortable(at, end, bounds, most, next);
}

}  // namespace tavrix

#endif
