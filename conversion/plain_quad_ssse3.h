// The SSSE3 plain-quad kernel that the quad and block readers share: a line's 16 bytes
// classified, a quad's shape looked up, its fields placed and summed; and the batch loop that finds
// the line feeds 64 bytes at a time. Only a processor with SSSE3 may run it.
#pragma once

#include "conversion/ssse3_bytes.h"

#ifdef TAVRIX_SSSE3

#include <cstddef>
#include <cstdint>

#include "conversion/plain_lines.h"

namespace tavrix::ssse3 {

// A quad's shape, the four fields' lengths of 1 to 3 digits, as a key of 16 bits: a bit for each
// point and one for the byte that ends the quad. The 81 keys hash without collision into 256 slots
// (by a multiplier found by search); each slot holds its key, 0 when empty, and the shape's index
// among the 81; each shape's pattern puts each field's hundreds, tens and units at bytes 4i, 4i+1
// and 4i+2 of its lane, a missing digit and byte 4i+3 zero. The patterns stand once each, not in
// every slot, so that the table stays small in Tavrix.exe.
constexpr std::uint32_t kShapeHash = 0xE07BDB9F;

constexpr unsigned ShapeSlot(unsigned key) { return (key * kShapeHash) >> 24; }

struct QuadShapes {
  std::uint16_t keys[256];
  unsigned char shapes[256];
  alignas(16) unsigned char patterns[81][16];
  bool collided;
  constexpr QuadShapes() : keys(), shapes(), patterns(), collided(false) {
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
        unsigned char* lane = patterns[shape] + 4 * field;
        lane[0] = lengths[field] == 3 ? static_cast<unsigned char>(units - 2) : 0x80;
        lane[1] = lengths[field] >= 2 ? static_cast<unsigned char>(units - 1) : 0x80;
        lane[2] = static_cast<unsigned char>(units);
        lane[3] = 0x80;
        start += lengths[field] + 1;
      }
    }
  }
};
inline constexpr QuadShapes kShapes;
static_assert(!kShapes.collided, "two quad shapes share a slot");

// A line's 16 bytes as digits less '0' and as masks of its digits, its points and the rest.
struct Classified {
  Bytes digits;
  unsigned digit_mask;
  unsigned points;
  // The bytes that are neither digits nor points, one bit each.
  unsigned others() const { return ~(digit_mask | points) & 0xFFFFu; }
};

// Reads exactly [line, line + 16).
TAVRIX_SSSE3 inline Classified Classify(const char* line) {
  const Bytes bytes = Load16(line);
  const Bytes digits = Minus(bytes, '0');
  return {digits, AtMostMask(digits, 9), EqualMask(bytes, '.')};
}

// The first `length` bytes, all digits and points, as a quad: false unless they are exactly three
// points with 1 to 3 digits before, between and after them. *`value` is the fields' bytes, *`over`
// whether a field exceeds 255.
TAVRIX_SSSE3 inline bool QuadFields(const Classified& line, unsigned length, std::uint32_t* value,
                                    bool* over) {
  const unsigned key = (line.points & ((1u << length) - 1)) | 1u << length;
  const unsigned slot = ShapeSlot(key);
  if (kShapes.keys[slot] != key) return false;
  const Bytes pattern = LoadAligned16(kShapes.patterns[kShapes.shapes[slot]]);
  const Bytes fields = FieldValues(Pick(line.digits, pattern));
  *over = AnyLaneAbove(fields, 255);
  *value = LowBytesHighFirst(fields);
  return true;
}

// The quad's value as ConvertAddress gives it: 0 when a field exceeds 255.
TAVRIX_SSSE3 inline bool QuadValue(const Classified& line, unsigned length, std::uint32_t* value) {
  std::uint32_t quad = 0;
  bool over = false;
  if (!QuadFields(line, length, &quad, &over)) return false;
  *value = over ? 0 : quad;
  return true;
}

// The batch loop of one form of plain line, `Lines`: its window, its values a line, its reader of
// a line whose LF is known (`ReadKnownLine`) and of a line whose end is not (`ReadLine`). The line
// feeds of 64 bytes at a time are found first, so that each line's start is known before the line
// before it is read, and the lines' reads overlap; the last bytes before `end`, where 64 no longer
// fit, are read line by line. Reads no byte at or past `end`: a 64-byte search only while 64 bytes
// remain from its start, a line's reader only while its window remains from the line's start.
template <class Lines>
TAVRIX_SSSE3 inline std::size_t ReadLines(const char* at, const char* end, std::uint32_t* values,
                                          std::size_t most, const char** next) {
  std::size_t count = 0;
  const char* chunk = at;
  std::uint64_t feeds = end - chunk >= 64 ? EqualMask64(chunk, '\n') : 0;
  while (count < most) {
    while (feeds == 0) {
      chunk += 64;
      if (end - chunk < 64) goto line_by_line;
      feeds = EqualMask64(chunk, '\n');
    }
    {
      const char* const lf = chunk + LowestBit64(feeds);
      feeds &= feeds - 1;
      if (static_cast<std::size_t>(end - at) < Lines::kWindow ||
          !Lines::ReadKnownLine(at, static_cast<std::size_t>(lf - at),
                                values + Lines::kValues * count)) {
        *next = at;
        return count;
      }
      at = lf + 1;
      ++count;
    }
  }
line_by_line:
  return ReadLineByLine(at, end, Lines::kWindow, Lines::kValues, values, count, most, next,
                        Lines::ReadLine);
}

}  // namespace tavrix::ssse3

#endif
