#include "conversion/plain_pair.h"

#include <cstring>

#include "conversion/plain_lines.h"
#include "conversion/plain_quad.h"

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#define TAVRIX_PLAIN_PAIR_SSSE3 1
#endif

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

#ifdef TAVRIX_PLAIN_PAIR_SSSE3

// A quad's shape, the four fields' lengths of 1 to 3 digits, as a key of 16 bits: a bit for each
// point and one for the byte that ends the quad. The 81 keys hash without collision into 256 slots
// by the plain-quad reader's multiplier; each slot holds its key (0 when empty) and the shape's
// index, and each shape's shuffle puts each field's hundreds, tens and units at bytes 4i, 4i+1 and
// 4i+2 of its lane, a missing digit and byte 4i+3 zero. The technique of the plain-quad reader's
// SSSE3 form, here for a quad that ends at any byte of the first 16.
constexpr std::uint32_t kShapeHash = 0xE07BDB9F;

constexpr unsigned ShapeSlot(unsigned key) { return (key * kShapeHash) >> 24; }

struct QuadShapes {
  std::uint16_t keys[256];
  unsigned char shapes[256];
  alignas(16) unsigned char shuffles[81][16];
  bool collided;
  constexpr QuadShapes() : keys(), shapes(), shuffles(), collided(false) {
    for (int shape = 0; shape < 81; ++shape) {
      const int lengths[4] = {shape / 27 + 1, shape / 9 % 3 + 1, shape / 3 % 3 + 1, shape % 3 + 1};
      unsigned key = 0;
      int start = 0;
      for (int field = 0; field < 4; ++field) {
        start += lengths[field];
        key |= 1u << start;
        ++start;
      }
      const unsigned slot = ShapeSlot(key);
      if (keys[slot] != 0) collided = true;
      keys[slot] = static_cast<std::uint16_t>(key);
      shapes[slot] = static_cast<unsigned char>(shape);
      start = 0;
      for (int field = 0; field < 4; ++field) {
        const int units = start + lengths[field] - 1;
        unsigned char* lane = shuffles[shape] + 4 * field;
        lane[0] = lengths[field] == 3 ? static_cast<unsigned char>(units - 2) : 0x80;
        lane[1] = lengths[field] >= 2 ? static_cast<unsigned char>(units - 1) : 0x80;
        lane[2] = static_cast<unsigned char>(units);
        lane[3] = 0x80;
        start += lengths[field] + 1;
      }
    }
  }
};
constexpr QuadShapes kShapes;
static_assert(!kShapes.collided, "two quad shapes share a slot");

// The plain quad at the start of the 16 bytes at line, ended by the first byte that is neither a
// digit nor a point, whose place *length gets: its value in *value; false when there is no such
// byte among the 16, the bytes before it are no plain quad, or a field exceeds 255. Reads 16 bytes.
__attribute__((target("ssse3"))) inline bool QuadSsse3(const char* line, unsigned* length,
                                                       std::uint32_t* value) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const __m128i digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const auto digit_mask = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits)));
  const auto points =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  const unsigned others = ~(digit_mask | points) & 0xFFFFu;
  if (others == 0) return false;
  const auto end = static_cast<unsigned>(__builtin_ctz(others));
  const unsigned key = (points & ((1u << end) - 1)) | 1u << end;
  const unsigned slot = ShapeSlot(key);
  if (kShapes.keys[slot] != key) return false;
  const __m128i shuffle =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kShapes.shuffles[kShapes.shapes[slot]]));
  const __m128i placed = _mm_shuffle_epi8(digits, shuffle);
  // 100 h + 10 t in the lane's first half, u in its second; then the two halves added.
  const __m128i halves = _mm_maddubs_epi16(placed, _mm_set1_epi32(0x0001'0A64));
  const __m128i fields = _mm_madd_epi16(halves, _mm_set1_epi16(1));
  if (_mm_movemask_epi8(_mm_cmpgt_epi32(fields, _mm_set1_epi32(255))) != 0) return false;
  const __m128i order = _mm_setr_epi8(12, 8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  *value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(fields, order)));
  *length = end;
  return true;
}

// A plain pair at line whose separator is one of the two given: each quad read in one step, the
// second from the byte after the separator. Reads at most kPlainPairWindow bytes. Gives the bytes
// of the line, or 0 when it is none.
__attribute__((target("ssse3"))) inline std::size_t ReadPairSsse3(const char* line, char separator,
                                                                  char other_separator,
                                                                  std::uint32_t* first,
                                                                  std::uint32_t* second) {
  unsigned first_length = 0, second_length = 0;
  if (!QuadSsse3(line, &first_length, first)) return 0;
  const char middle = line[first_length];
  if (middle != separator && middle != other_separator) return 0;
  const char* const rest = line + first_length + 1;
  if (!QuadSsse3(rest, &second_length, second)) return 0;
  const std::size_t end = LineEnd(reinterpret_cast<const unsigned char*>(rest) + second_length);
  if (end == 0) return 0;
  return first_length + 1 + second_length + end;
}

#endif

// A masked block's range from its address and mask, into bounds; false when the mask is not
// contiguous.
inline bool MaskedRange(std::uint32_t address, std::uint32_t mask, std::uint32_t* bounds) {
  const std::optional<std::uint32_t> prefix = PrefixOfMask(mask);
  if (!prefix) return false;
  const AddressRange range = BlockRange(address, *prefix);
  bounds[0] = range.first;
  bounds[1] = range.last;
  return true;
}

inline std::size_t ReadMaskedBlockPortable(const char* line, std::uint32_t* bounds) {
  std::uint32_t address = 0, mask = 0;
  const std::size_t taken = ReadPair(line, '/', '/', &address, &mask);
  return taken != 0 && MaskedRange(address, mask, bounds) ? taken : 0;
}

inline std::size_t ReadRangePortable(const char* line, std::uint32_t* bounds) {
  const std::size_t taken = ReadPair(line, '-', ' ', &bounds[0], &bounds[1]);
  return taken != 0 && bounds[0] <= bounds[1] ? taken : 0;
}

#ifdef TAVRIX_PLAIN_PAIR_SSSE3

__attribute__((target("ssse3"))) inline std::size_t ReadMaskedBlockSsse3(const char* line,
                                                                         std::uint32_t* bounds) {
  std::uint32_t address = 0, mask = 0;
  const std::size_t taken = ReadPairSsse3(line, '/', '/', &address, &mask);
  return taken != 0 && MaskedRange(address, mask, bounds) ? taken : 0;
}

__attribute__((target("ssse3"))) inline std::size_t ReadRangeSsse3(const char* line,
                                                                   std::uint32_t* bounds) {
  const std::size_t taken = ReadPairSsse3(line, '-', ' ', &bounds[0], &bounds[1]);
  return taken != 0 && bounds[0] <= bounds[1] ? taken : 0;
}

// A 32-bit Windows caller may leave the stack aligned to 4 bytes only.
#if defined(__i386__)
#define TAVRIX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TAVRIX_ALIGN_STACK
#endif

// The line feeds among the 64 bytes at at, one bit each.
__attribute__((target("ssse3"))) inline std::uint64_t LineFeeds(const char* at) {
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t feeds = 0;
  for (int i = 0; i < 4; ++i) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
    feeds |= static_cast<std::uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf))))
             << (16 * i);
  }
  return feeds;
}

// The pair at line whose first LF is at line + lf, read as ReadPairSsse3 reads it: its quads end
// where that reader finds them, and the line end must be that LF (or a CR right before it).
template <char kSeparator, char kOtherSeparator>
__attribute__((target("ssse3"))) inline bool ReadEndedPairSsse3(const char* line, std::size_t lf,
                                                                std::uint32_t* first,
                                                                std::uint32_t* second) {
  if (lf >= kPlainPairWindow) return false;
  unsigned first_length = 0, second_length = 0;
  if (!QuadSsse3(line, &first_length, first)) return false;
  const char middle = line[first_length];
  if (middle != kSeparator && middle != kOtherSeparator) return false;
  if (!QuadSsse3(line + first_length + 1, &second_length, second)) return false;
  const std::size_t end = first_length + 1 + second_length;
  return end == lf || (end + 1 == lf && line[end] == '\r');
}

__attribute__((target("ssse3"))) inline bool ReadEndedRangeSsse3(const char* line, std::size_t lf,
                                                                 std::uint32_t* bounds) {
  return ReadEndedPairSsse3<'-', ' '>(line, lf, &bounds[0], &bounds[1]) && bounds[0] <= bounds[1];
}

__attribute__((target("ssse3"))) inline bool ReadEndedMaskedBlockSsse3(const char* line,
                                                                       std::size_t lf,
                                                                       std::uint32_t* bounds) {
  std::uint32_t address = 0, mask = 0;
  return ReadEndedPairSsse3<'/', '/'>(line, lf, &address, &mask) &&
         MaskedRange(address, mask, bounds);
}

// The pairs from at on, after count lines already read: the line feeds of 64 bytes at a time are
// found first, so that each line's start is known before the line before it is read and the
// lines' reads overlap (as the plain-quad reader's SSSE3 batch does); the last bytes before end,
// where 64 no longer fit, are read line by line.
template <bool (*kEnded)(const char*, std::size_t, std::uint32_t*),
          std::size_t (*kOne)(const char*, std::uint32_t*)>
__attribute__((target("ssse3"))) TAVRIX_ALIGN_STACK std::size_t ReadPairLinesSsse3(
    const char* at, const char* end, std::uint32_t* bounds, std::size_t count, std::size_t most,
    const char** next) {
  const char* chunk = at;
  std::uint64_t feeds = end - chunk >= 64 ? LineFeeds(chunk) : 0;
  while (count < most) {
    while (feeds == 0) {
      chunk += 64;
      if (end - chunk < 64) {
        return ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, count, most, next, kOne);
      }
      feeds = LineFeeds(chunk);
    }
    const char* const lf = chunk + __builtin_ctzll(feeds);
    feeds &= feeds - 1;
    if (static_cast<std::size_t>(end - at) < kPlainPairWindow ||
        !kEnded(at, static_cast<std::size_t>(lf - at), bounds + 2 * count)) {
      *next = at;
      return count;
    }
    at = lf + 1;
    ++count;
  }
  *next = at;
  return count;
}

std::size_t ReadRangesSsse3(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t count, std::size_t most, const char** next) {
  return ReadPairLinesSsse3<ReadEndedRangeSsse3, ReadRangeSsse3>(at, end, bounds, count, most,
                                                                 next);
}

std::size_t ReadMaskedBlocksSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                  std::size_t count, std::size_t most, const char** next) {
  return ReadPairLinesSsse3<ReadEndedMaskedBlockSsse3, ReadMaskedBlockSsse3>(at, end, bounds, count,
                                                                             most, next);
}

#endif

// The masked blocks from at on, after count lines already read, in the fastest form.
std::size_t ReadMaskedBlocks(const char* at, const char* end, std::uint32_t* bounds,
                             std::size_t count, std::size_t most, const char** next) {
#ifdef TAVRIX_PLAIN_PAIR_SSSE3
  if (PlainQuadSsse3Available()) return ReadMaskedBlocksSsse3(at, end, bounds, count, most, next);
#endif
  return ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, count, most, next,
                        ReadMaskedBlockPortable);
}

// The plain range or masked block at at in the form named, into range; for the single readers.
std::size_t ReadOne(std::size_t (*read)(const char*, std::uint32_t*), const char* at,
                    AddressRange* range) {
  std::uint32_t bounds[2];
  const std::size_t taken = read(at, bounds);
  if (taken != 0) *range = {bounds[0], bounds[1]};
  return taken;
}

}  // namespace

std::size_t ReadPlainMaskedBlockPortable(const char* at, AddressRange* range) {
  return ReadOne(ReadMaskedBlockPortable, at, range);
}

std::size_t ReadPlainRangePortable(const char* at, AddressRange* range) {
  return ReadOne(ReadRangePortable, at, range);
}

#ifdef TAVRIX_PLAIN_PAIR_SSSE3
__attribute__((target("ssse3"))) TAVRIX_ALIGN_STACK std::size_t ReadPlainMaskedBlockSsse3(
    const char* at, AddressRange* range) {
  return ReadOne(ReadMaskedBlockSsse3, at, range);
}

__attribute__((target("ssse3"))) TAVRIX_ALIGN_STACK std::size_t ReadPlainRangeSsse3(
    const char* at, AddressRange* range) {
  return ReadOne(ReadRangeSsse3, at, range);
}
#else
std::size_t ReadPlainMaskedBlockSsse3(const char* at, AddressRange* range) {
  return ReadPlainMaskedBlockPortable(at, range);
}

std::size_t ReadPlainRangeSsse3(const char* at, AddressRange* range) {
  return ReadPlainRangePortable(at, range);
}
#endif

std::size_t ReadPlainRanges(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next) {
#ifdef TAVRIX_PLAIN_PAIR_SSSE3
  if (PlainQuadSsse3Available()) return ReadRangesSsse3(at, end, bounds, 0, most, next);
#endif
  return ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, 0, most, next, ReadRangePortable);
}

std::size_t ReadPlainBlockLines(const char* at, const char* end, std::uint32_t* bounds,
                                std::size_t most, const char** next) {
  std::size_t count = 0;
  for (;;) {
    count += ReadPlainBlocks(at, end, bounds + 2 * count, most - count, &at);
    if (count == most) break;
    const std::size_t masked = ReadMaskedBlocks(at, end, bounds, count, most, &at) - count;
    count += masked;
    if (masked == 0 || count == most) break;
  }
  *next = at;
  return count;
}

}  // namespace tavrix
