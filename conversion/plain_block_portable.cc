// Plain blocks in portable code: a plain quad's fields, "/" and the prefix read digit by digit.
#include "conversion/plain_fields.h"
#include "conversion/plain_lines.h"
#include "conversion/plain_quad.h"

namespace tavrix {

namespace {

// A plain block's first and last number, as the batches store them.
std::size_t ReadBlockBounds(const char* line, std::uint32_t* out) {
  AddressRange range;
  const std::size_t taken = ReadPlainBlockPortable(line, &range);
  if (taken != 0) {
    out[0] = range.first;
    out[1] = range.last;
  }
  return taken;
}

}  // namespace

// Reads [at, at + 20) at most: four fields, their points and "/", the prefix, CR and LF.
std::size_t ReadPlainBlockPortable(const char* at, AddressRange* range) {
  const unsigned char* const line = reinterpret_cast<const unsigned char*>(at);
  const unsigned char* next = line;
  unsigned fields[4];
  if (!ReadQuadFields(next, fields) || !FieldsAreBytes(fields) || *next != '/') return 0;
  ++next;
  std::uint32_t prefix = 0;
  const std::size_t rest = ReadPrefix(next, &prefix);
  if (rest == 0) return 0;
  *range = BlockRange(fields[0] << 24 | fields[1] << 16 | fields[2] << 8 | fields[3], prefix);
  return static_cast<std::size_t>(next - line) + rest;
}

std::size_t ReadPlainBlocksPortable(const char* at, const char* end, std::uint32_t* bounds,
                                    std::size_t most, const char** next) {
  return ReadLineByLine(at, end, kPlainBlockWindow, 2, bounds, 0, most, next, ReadBlockBounds);
}

}  // namespace tavrix
