#include "conversion/plain_quad.h"

#include <cstring>

#include "conversion/plain_lines.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#define TAVRIX_PLAIN_QUAD_SSSE3 1
#endif

namespace tavrix {

namespace {

// The value of a quad's four fields, or 0 when one exceeds 255.
inline std::uint32_t QuadValue(unsigned f0, unsigned f1, unsigned f2, unsigned f3) {
  if ((f0 | f1 | f2 | f3) > 255) return 0;
  return f0 << 24 | f1 << 16 | f2 << 8 | f3;
}

// The bytes of the line end at at: LF, CR LF, or 0 for anything else.
inline std::size_t LineEnd(const unsigned char* at) {
  if (at[0] == '\n') return 1;
  return at[0] == '\r' && at[1] == '\n' ? 2 : 0;
}

// One field of 1 to 3 digits at *at, stepping past it; false when there is no digit.
inline bool ReadField(const unsigned char*& at, unsigned& field) {
  unsigned digit = static_cast<unsigned>(at[0]) - '0';
  if (digit > 9) return false;
  field = digit;
  for (int i = 1; i < 3; ++i) {
    digit = static_cast<unsigned>(at[i]) - '0';
    if (digit > 9) {
      at += i;
      return true;
    }
    field = field * 10 + digit;
  }
  at += 3;
  return true;
}

inline std::size_t ReadOnePortable(const char* line, std::uint32_t* value) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line);
  unsigned fields[4];
  for (int i = 0; i < 4; ++i) {
    if (!ReadField(at, fields[i])) return 0;
    if (i < 3) {
      if (*at != '.') return 0;
      ++at;
    }
  }
  std::size_t end = LineEnd(at);
  if (end == 0) return 0;
  *value = QuadValue(fields[0], fields[1], fields[2], fields[3]);
  return static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(line)) + end;
}

// The prefix of 1 or 2 digits, 0 to 32, and the line end at at, after a block's "/": the bytes up
// to the line's end, or 0 when they are no such prefix and line end.
inline std::size_t ReadPrefix(const unsigned char* at, std::uint32_t* prefix) {
  const unsigned first = static_cast<unsigned>(at[0]) - '0';
  if (first > 9) return 0;
  const unsigned second = static_cast<unsigned>(at[1]) - '0';
  std::size_t digits = 1;
  unsigned value = first;
  if (second <= 9) {
    digits = 2;
    value = first * 10 + second;
  }
  const std::size_t end = LineEnd(at + digits);
  if (end == 0 || value > kLongestPrefix) return 0;
  *prefix = value;
  return digits + end;
}

inline std::size_t ReadBlockPortable(const char* line, AddressRange* range) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line);
  unsigned fields[4];
  for (int i = 0; i < 4; ++i) {
    if (!ReadField(at, fields[i]) || fields[i] > 255) return 0;
    if (*at != (i < 3 ? '.' : '/')) return 0;
    ++at;
  }
  std::uint32_t prefix = 0;
  const std::size_t rest = ReadPrefix(at, &prefix);
  if (rest == 0) return 0;
  *range = BlockRange(fields[0] << 24 | fields[1] << 16 | fields[2] << 8 | fields[3], prefix);
  return static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(line)) + rest;
}

#ifdef TAVRIX_PLAIN_QUAD_SSSE3

// A quad's shape, the four fields' lengths of 1 to 3 digits, as a key of 16 bits: a bit for each
// point and one for the byte that ends the quad. The 81 keys hash without collision into 256 slots
// (by a multiplier found by search); each slot holds its key, 0 when empty, and the shape's index
// among the 81; each shape's shuffle puts each field's hundreds, tens and units at bytes 4i, 4i+1
// and 4i+2 of its lane, a missing digit and byte 4i+3 zero. The shuffles stand once each, not in
// every slot, so that the table stays small in Tavrix.exe.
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

// The index of the lowest set bit of a nonzero mask.
inline unsigned LowestBit(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }

// The 16 bytes at line as digits less '0' and as masks of digits and of points.
struct Classified {
  __m128i digits;
  unsigned digit_mask;
  unsigned points;
};

__attribute__((target("ssse3"))) inline Classified Classify(const char* line) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const __m128i digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits);
  const __m128i is_point = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'));
  return {digits, static_cast<unsigned>(_mm_movemask_epi8(is_digit)),
          static_cast<unsigned>(_mm_movemask_epi8(is_point))};
}

// The first length bytes, all digits and points, as a quad: false unless they are exactly three
// points with 1 to 3 digits before, between and after them. *value is the fields' bytes, *over
// whether a field exceeds 255.
__attribute__((target("ssse3"))) inline bool QuadFieldsSsse3(const Classified& line,
                                                             unsigned length, std::uint32_t* value,
                                                             bool* over) {
  const unsigned key = (line.points & ((1u << length) - 1)) | 1u << length;
  const unsigned slot = ShapeSlot(key);
  if (kShapes.keys[slot] != key) return false;
  const __m128i shuffle =
      _mm_load_si128(reinterpret_cast<const __m128i*>(kShapes.shuffles[kShapes.shapes[slot]]));
  const __m128i placed = _mm_shuffle_epi8(line.digits, shuffle);
  // 100 h + 10 t in the lane's first half, u in its second; then the two halves added.
  const __m128i halves = _mm_maddubs_epi16(placed, _mm_set1_epi32(0x0001'0A64));
  const __m128i fields = _mm_madd_epi16(halves, _mm_set1_epi16(1));
  *over = _mm_movemask_epi8(_mm_cmpgt_epi32(fields, _mm_set1_epi32(255))) != 0;
  const __m128i order = _mm_setr_epi8(12, 8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  *value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(fields, order)));
  return true;
}

// The quad's value as ConvertAddress gives it: 0 when a field exceeds 255.
__attribute__((target("ssse3"))) inline bool QuadValueSsse3(const Classified& line, unsigned length,
                                                            std::uint32_t* value) {
  std::uint32_t quad = 0;
  bool over = false;
  if (!QuadFieldsSsse3(line, length, &quad, &over)) return false;
  *value = over ? 0 : quad;
  return true;
}

// The line at line, its end unknown: the quad ends at the first byte that is neither a digit nor
// a point, within the 16.
__attribute__((target("ssse3"))) inline std::size_t ReadOneSsse3(const char* line,
                                                                 std::uint32_t* value) {
  const Classified classified = Classify(line);
  const unsigned others = ~(classified.digit_mask | classified.points) & 0xFFFFu;
  if (others == 0) return 0;
  const unsigned length = LowestBit(others);
  const std::size_t end = LineEnd(reinterpret_cast<const unsigned char*>(line) + length);
  if (end == 0 || !QuadValueSsse3(classified, length, value)) return 0;
  return length + end;
}

// The block at line: the quad ends at the first byte that is neither a digit nor a point, which
// must be its "/", within the 16.
__attribute__((target("ssse3"))) inline std::size_t ReadBlockSsse3(const char* line,
                                                                   AddressRange* range) {
  const Classified classified = Classify(line);
  const unsigned others = ~(classified.digit_mask | classified.points) & 0xFFFFu;
  if (others == 0) return 0;
  const unsigned length = LowestBit(others);
  if (line[length] != '/') return 0;
  std::uint32_t quad = 0;
  bool over = false;
  if (!QuadFieldsSsse3(classified, length, &quad, &over) || over) return 0;
  std::uint32_t prefix = 0;
  const std::size_t rest =
      ReadPrefix(reinterpret_cast<const unsigned char*>(line) + length + 1, &prefix);
  if (rest == 0) return 0;
  *range = BlockRange(quad, prefix);
  return length + 1 + rest;
}

// The line at line whose LF is the first at line + lf: a plain quad when every byte before the LF,
// or before a CR right before it, is a digit or a point.
__attribute__((target("ssse3"))) inline bool ReadEndedSsse3(const char* line, std::size_t lf,
                                                            std::uint32_t* value) {
  if (lf > 16) return false;
  const Classified classified = Classify(line);
  const unsigned others = ~(classified.digit_mask | classified.points) & 0xFFFFu;
  const unsigned length = LowestBit(others | 0x10000u);
  if (length != lf && !(length + 1 == lf && line[length] == '\r')) return false;
  return QuadValueSsse3(classified, length, value);
}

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

// A 32-bit Windows caller may leave the stack aligned to 4 bytes only.
#if defined(__i386__)
#define TAVRIX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TAVRIX_ALIGN_STACK
#endif
// An SSSE3 entry point, callable from any caller: one macro, since clang-format 21 (unlike 14 and
// 19) breaks a declaration after an attribute macro that follows another attribute.
#define TAVRIX_SSSE3_ENTRY __attribute__((target("ssse3"))) TAVRIX_ALIGN_STACK

// The block at line whose LF is the first at line + lf: the quad ends at the first byte that is
// neither a digit nor a point, its "/"; between it and the LF, or a CR right before it, stand 1 or
// 2 digits. The prefix is read back from the line's end, which the LF gives, not from the "/",
// which the quad's bytes give, so that the two reads overlap; its one or two digits are told
// apart by arithmetic, not a branch, as they alternate at random in a list.
__attribute__((target("ssse3"))) inline bool ReadEndedBlockSsse3(const char* line, std::size_t lf,
                                                                 AddressRange* range) {
  // From the shortest, "0.0.0.0/0", to the longest with its CR.
  constexpr std::size_t kShortestBlock = 9;
  if (lf - kShortestBlock > kPlainBlockWindow - 1 - kShortestBlock) return false;
  const Classified classified = Classify(line);
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const auto slashes =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('/'))));
  const unsigned others = ~(classified.digit_mask | classified.points) & 0xFFFFu;
  const unsigned slash = LowestBit(others | 0x10000u);
  const std::size_t end = lf - static_cast<std::size_t>(line[lf - 1] == '\r');
  const std::size_t digits = end - slash - 1;
  const unsigned units = static_cast<unsigned char>(line[end - 1]) - unsigned{'0'};
  const unsigned tens = static_cast<unsigned char>(line[end - 2]) - unsigned{'0'};
  const unsigned two = static_cast<unsigned>(digits == 2);
  const unsigned prefix = units + two * 10 * tens;
  const unsigned bad = static_cast<unsigned>(((slashes >> slash) & 1) == 0) |
                       static_cast<unsigned>(digits - 1 > 1) | static_cast<unsigned>(units > 9) |
                       (two & static_cast<unsigned>(tens > 9)) |
                       static_cast<unsigned>(prefix > kLongestPrefix);
  if (bad != 0) return false;
  std::uint32_t quad = 0;
  bool over = false;
  if (!QuadFieldsSsse3(classified, slash, &quad, &over) || over) return false;
  *range = BlockRange(quad, prefix);
  return true;
}

// The two forms of plain line that the SSSE3 batches read, each with its window and its values
// a line: a plain quad (its value) and a plain block (its first and last number).
struct QuadLinesSsse3 {
  static constexpr std::size_t kWindow = kPlainQuadWindow;
  static constexpr std::size_t kValues = 1;
  __attribute__((target("ssse3"))) static bool Ended(const char* line, std::size_t lf,
                                                     std::uint32_t* out) {
    return ReadEndedSsse3(line, lf, out);
  }
  __attribute__((target("ssse3"))) static std::size_t One(const char* line, std::uint32_t* out) {
    return ReadOneSsse3(line, out);
  }
};

struct BlockLinesSsse3 {
  static constexpr std::size_t kWindow = kPlainBlockWindow;
  static constexpr std::size_t kValues = 2;
  __attribute__((target("ssse3"))) static bool Ended(const char* line, std::size_t lf,
                                                     std::uint32_t* out) {
    AddressRange range;
    if (!ReadEndedBlockSsse3(line, lf, &range)) return false;
    out[0] = range.first;
    out[1] = range.last;
    return true;
  }
  __attribute__((target("ssse3"))) static std::size_t One(const char* line, std::uint32_t* out) {
    AddressRange range;
    const std::size_t taken = ReadBlockSsse3(line, &range);
    if (taken != 0) {
      out[0] = range.first;
      out[1] = range.last;
    }
    return taken;
  }
};

// The line feeds of 64 bytes at a time are found first, so that each line's start is known
// before the line before it is read, and the lines' reads overlap; the last bytes before end, where
// 64 no longer fit, are read line by line.
template <class Lines>
__attribute__((target("ssse3"))) TAVRIX_ALIGN_STACK std::size_t ReadLinesSsse3(
    const char* at, const char* end, std::uint32_t* values, std::size_t most, const char** next) {
  std::size_t count = 0;
  const char* chunk = at;
  std::uint64_t feeds = end - chunk >= 64 ? LineFeeds(chunk) : 0;
  while (count < most) {
    while (feeds == 0) {
      chunk += 64;
      if (end - chunk < 64) goto line_by_line;
      feeds = LineFeeds(chunk);
    }
    {
      const char* const lf = chunk + __builtin_ctzll(feeds);
      feeds &= feeds - 1;
      if (static_cast<std::size_t>(end - at) < Lines::kWindow ||
          !Lines::Ended(at, static_cast<std::size_t>(lf - at), values + Lines::kValues * count)) {
        *next = at;
        return count;
      }
      at = lf + 1;
      ++count;
    }
  }
line_by_line:
  return ReadLineByLine(at, end, Lines::kWindow, Lines::kValues, values, count, most, next,
                        Lines::One);
}

bool HasSsse3() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

#else

bool HasSsse3() { return false; }

#endif

// A plain block's first and last number, as the batches store them.
std::size_t ReadBlockValuesPortable(const char* line, std::uint32_t* out) {
  AddressRange range;
  const std::size_t taken = ReadBlockPortable(line, &range);
  if (taken != 0) {
    out[0] = range.first;
    out[1] = range.last;
  }
  return taken;
}

}  // namespace

std::size_t ReadPlainQuadPortable(const char* at, std::uint32_t* value) {
  return ReadOnePortable(at, value);
}

#ifdef TAVRIX_PLAIN_QUAD_SSSE3
TAVRIX_SSSE3_ENTRY std::size_t ReadPlainQuadSsse3(const char* at, std::uint32_t* value) {
  return ReadOneSsse3(at, value);
}
#else
std::size_t ReadPlainQuadSsse3(const char* at, std::uint32_t* value) {
  return ReadOnePortable(at, value);
}
#endif

// Asked once, on the first call: a run that reads no list never asks.
bool PlainQuadSsse3Available() {
  static const bool available = HasSsse3();
  return available;
}

std::size_t ReadPlainQuads(const char* at, const char* end, std::uint32_t* values, std::size_t most,
                           const char** next) {
#ifdef TAVRIX_PLAIN_QUAD_SSSE3
  if (PlainQuadSsse3Available()) return ReadLinesSsse3<QuadLinesSsse3>(at, end, values, most, next);
#endif
  return ReadLineByLine(at, end, kPlainQuadWindow, 1, values, 0, most, next, ReadOnePortable);
}

std::size_t ReadPlainBlockPortable(const char* at, AddressRange* range) {
  return ReadBlockPortable(at, range);
}

#ifdef TAVRIX_PLAIN_QUAD_SSSE3
TAVRIX_SSSE3_ENTRY std::size_t ReadPlainBlockSsse3(const char* at, AddressRange* range) {
  return ReadBlockSsse3(at, range);
}
#else
std::size_t ReadPlainBlockSsse3(const char* at, AddressRange* range) {
  return ReadBlockPortable(at, range);
}
#endif

std::size_t ReadPlainBlocks(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next) {
#ifdef TAVRIX_PLAIN_QUAD_SSSE3
  if (PlainQuadSsse3Available())
    return ReadLinesSsse3<BlockLinesSsse3>(at, end, bounds, most, next);
#endif
  return ReadLineByLine(at, end, kPlainBlockWindow, 2, bounds, 0, most, next,
                        ReadBlockValuesPortable);
}

}  // namespace tavrix
