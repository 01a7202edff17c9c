// The run-time choice between the plain-line readers' forms: SSSE3 where the processor has it,
// else the portable form.
#include "conversion/plain_pair.h"
#include "conversion/plain_quad.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tavrix {

namespace {

bool HasSsse3() {
#if defined(__i386__) || defined(__x86_64__)
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
#else
  return false;
#endif
}

}  // namespace

// Asked once, on the first call: a run that reads no list never asks.
bool PlainQuadSsse3Available() {
  static const bool available = HasSsse3();
  return available;
}

std::size_t ReadPlainQuads(const char* at, const char* end, std::uint32_t* values, std::size_t most,
                           const char** next) {
  if (PlainQuadSsse3Available()) return ReadPlainQuadsSsse3(at, end, values, most, next);
  return ReadPlainQuadsPortable(at, end, values, most, next);
}

std::size_t ReadPlainBlocks(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next) {
  if (PlainQuadSsse3Available()) return ReadPlainBlocksSsse3(at, end, bounds, most, next);
  return ReadPlainBlocksPortable(at, end, bounds, most, next);
}

std::size_t ReadPlainBlockLines(const char* at, const char* end, std::uint32_t* bounds,
                                std::size_t most, const char** next) {
  if (PlainQuadSsse3Available()) return ReadPlainBlockLinesSsse3(at, end, bounds, most, next);
  return ReadPlainBlockLinesPortable(at, end, bounds, most, next);
}

std::size_t ReadPlainRanges(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next) {
  if (PlainQuadSsse3Available()) return ReadPlainRangesSsse3(at, end, bounds, most, next);
  return ReadPlainRangesPortable(at, end, bounds, most, next);
}

}  // namespace tavrix
