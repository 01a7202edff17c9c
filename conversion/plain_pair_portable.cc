// Plain pairs in portable code: two plain quads read field by field, the byte between them the
// separator that tells a masked block from a range.
#include "conversion/plain_fields.h"
#include "conversion/plain_lines.h"
#include "conversion/plain_pair.h"

namespace tavrix {

namespace {

// A plain quad of fields 0 to 255 at *`at`, stepping to the byte after it; false when there is
// none. Reads at most 16 bytes: the quad and the byte after it.
inline bool ReadByteQuad(const unsigned char*& at, std::uint32_t* value) {
  unsigned fields[4];
  if (!ReadQuadFields(at, fields) || !FieldsAreBytes(fields)) return false;
  *value = fields[0] << 24 | fields[1] << 16 | fields[2] << 8 | fields[3];
  return true;
}

// The two quads of a plain pair whose separator is `separator` or `other_separator`, and its line
// end: the bytes of the line, or 0 when it is none. Reads [line, line + kPlainPairWindow) at most.
inline std::size_t ReadPair(const char* line, char separator, char other_separator,
                            std::uint32_t* first, std::uint32_t* second) {
  const unsigned char* at = reinterpret_cast<const unsigned char*>(line);
  if (!ReadByteQuad(at, first) || (*at != separator && *at != other_separator)) return 0;
  ++at;
  if (!ReadByteQuad(at, second)) return 0;
  const std::size_t end = LineEnd(at);
  if (end == 0) return 0;
  return static_cast<std::size_t>(at - reinterpret_cast<const unsigned char*>(line)) + end;
}

// A masked block's first and last number, as the batches store them.
std::size_t ReadMaskedBlockBounds(const char* line, std::uint32_t* bounds) {
  std::uint32_t address = 0, mask = 0;
  const std::size_t taken = ReadPair(line, '/', '/', &address, &mask);
  return taken != 0 && MaskedBlockBounds(address, mask, bounds) ? taken : 0;
}

// A range's first and last number, the first not after the last.
std::size_t ReadRangeBounds(const char* line, std::uint32_t* bounds) {
  const std::size_t taken = ReadPair(line, '-', ' ', &bounds[0], &bounds[1]);
  return taken != 0 && bounds[0] <= bounds[1] ? taken : 0;
}

// A single reader's line through its batches' reader, as a range.
std::size_t ReadAsRange(std::size_t (*read)(const char*, std::uint32_t*), const char* at,
                        AddressRange* range) {
  std::uint32_t bounds[2];
  const std::size_t taken = read(at, bounds);
  if (taken != 0) *range = {bounds[0], bounds[1]};
  return taken;
}

}  // namespace

std::size_t ReadPlainMaskedBlockPortable(const char* at, AddressRange* range) {
  return ReadAsRange(ReadMaskedBlockBounds, at, range);
}

std::size_t ReadPlainRangePortable(const char* at, AddressRange* range) {
  return ReadAsRange(ReadRangeBounds, at, range);
}

std::size_t ReadPlainMaskedBlocksPortable(const char* at, const char* end, std::uint32_t* bounds,
                                          std::size_t most, const char** next) {
  return ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, 0, most, next, ReadMaskedBlockBounds);
}

std::size_t ReadPlainRangesPortable(const char* at, const char* end, std::uint32_t* bounds,
                                    std::size_t most, const char** next) {
  return ReadLineByLine(at, end, kPlainPairWindow, 2, bounds, 0, most, next, ReadRangeBounds);
}

}  // namespace tavrix
