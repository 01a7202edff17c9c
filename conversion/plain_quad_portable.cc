// Plain quads in portable code: four fields read digit by digit, for a processor without SSSE3.
#include "conversion/plain_fields.h"
#include "conversion/plain_lines.h"
#include "conversion/plain_quad.h"

namespace tavrix {

// Reads [at, at + 17) at most: three fields and their points, a fourth field, CR and LF.
std::size_t ReadPlainQuadPortable(const char* at, std::uint32_t* value) {
  const unsigned char* const line = reinterpret_cast<const unsigned char*>(at);
  const unsigned char* next = line;
  unsigned fields[4];
  if (!ReadQuadFields(next, fields)) return 0;
  const std::size_t end = LineEnd(next);
  if (end == 0) return 0;
  *value = QuadValue(fields[0], fields[1], fields[2], fields[3]);
  return static_cast<std::size_t>(next - line) + end;
}

std::size_t ReadPlainQuadsPortable(const char* at, const char* end, std::uint32_t* values,
                                   std::size_t most, const char** next) {
  return ReadLineByLine(at, end, kPlainQuadWindow, 1, values, 0, most, next, ReadPlainQuadPortable);
}

}  // namespace tavrix
