// Plain quads in SSSE3: one 16-byte load a line, its points' places a key that one hashed look-up
// turns into the pattern that places the fields' digits, two multiply-adds for the four fields.
#include "conversion/plain_quad_ssse3.h"
#include "conversion/plain_quad.h"

#ifdef TAVRIX_SSSE3

#include "conversion/plain_fields.h"

namespace tavrix {

namespace {

using namespace ssse3;

// The line at `line`, its end unknown: the quad ends at the first byte that is neither a digit nor
// a point, within the 16. Reads [line, line + 17) at most.
TAVRIX_SSSE3 inline std::size_t ReadQuad(const char* line, std::uint32_t* value) {
  const Classified classified = Classify(line);
  const unsigned others = classified.others();
  if (others == 0) return 0;
  const unsigned length = LowestBit(others);
  const std::size_t end = LineEnd(reinterpret_cast<const unsigned char*>(line) + length);
  if (end == 0 || !ssse3::QuadValue(classified, length, value)) return 0;
  return length + end;
}

// The line at `line` whose first LF is at `line + lf`: a plain quad when every byte before the LF,
// or before a CR right before it, is a digit or a point. Reads [line, line + 16).
TAVRIX_SSSE3 inline bool ReadKnownQuad(const char* line, std::size_t lf, std::uint32_t* value) {
  if (lf > 16) return false;
  const Classified classified = Classify(line);
  const unsigned length = LowestBit(classified.others() | 0x10000u);
  if (length != lf && !(length + 1 == lf && line[length] == '\r')) return false;
  return ssse3::QuadValue(classified, length, value);
}

// Plain quads for the batch loop: a value a line.
struct QuadLines {
  static constexpr std::size_t kWindow = kPlainQuadWindow;
  static constexpr std::size_t kValues = 1;
  TAVRIX_SSSE3 static bool ReadKnownLine(const char* line, std::size_t lf, std::uint32_t* out) {
    return ReadKnownQuad(line, lf, out);
  }
  TAVRIX_SSSE3 static std::size_t ReadLine(const char* line, std::uint32_t* out) {
    return ReadQuad(line, out);
  }
};

}  // namespace

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainQuadSsse3(const char* at,
                                                               std::uint32_t* value) {
  return ReadQuad(at, value);
}

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainQuadsSsse3(const char* at, const char* end,
                                                                std::uint32_t* values,
                                                                std::size_t most,
                                                                const char** next) {
  return ReadLines<QuadLines>(at, end, values, most, next);
}

}  // namespace tavrix

#else

namespace tavrix {

std::size_t ReadPlainQuadSsse3(const char* at, std::uint32_t* value) {
  return ReadPlainQuadPortable(at, value);
}

std::size_t ReadPlainQuadsSsse3(const char* at, const char* end, std::uint32_t* values,
                                std::size_t most, const char** next) {
  return ReadPlainQuadsPortable(at, end, values, most, next);
}

}  // namespace tavrix

#endif
