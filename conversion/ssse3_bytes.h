// Sixteen bytes in an SSSE3 register and the few operations that the plain-line readers use on
// them, named for what they do, so that a reader reads as its algorithm. Only code compiled for
// SSSE3 and run where cpuid reports it may call them.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#define TAVRIX_SSSE3 __attribute__((target("ssse3")))

// A 32-bit Windows caller may leave the stack aligned to 4 bytes only: an entry point that keeps
// SSE values on its stack realigns it.
#if defined(__i386__)
#define TAVRIX_ALIGN_STACK __attribute__((force_align_arg_pointer))
#else
#define TAVRIX_ALIGN_STACK
#endif

namespace tavrix::ssse3 {

using Bytes = __m128i;

// The 16 bytes at `at`; reads exactly [at, at + 16).
TAVRIX_SSSE3 inline Bytes Load16(const char* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

// The 16 bytes at `at`, which is 16-byte aligned.
TAVRIX_SSSE3 inline Bytes LoadAligned16(const unsigned char* at) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
}

// Each byte less `value`, wrapping.
TAVRIX_SSSE3 inline Bytes Minus(Bytes bytes, char value) {
  return _mm_sub_epi8(bytes, _mm_set1_epi8(value));
}

// A bit for each byte, the first the lowest: set where the byte is 0xFF.
TAVRIX_SSSE3 inline unsigned BitMask(Bytes flags) {
  return static_cast<unsigned>(_mm_movemask_epi8(flags));
}

// A bit for each byte that equals `value`.
TAVRIX_SSSE3 inline unsigned EqualMask(Bytes bytes, char value) {
  return BitMask(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(value)));
}

// A bit for each byte that is at most `limit`, unsigned.
TAVRIX_SSSE3 inline unsigned AtMostMask(Bytes bytes, char limit) {
  return BitMask(_mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(limit)), bytes));
}

// The bytes that `pattern` picks: byte i is bytes[pattern[i]], or 0 where its top bit is set.
TAVRIX_SSSE3 inline Bytes Pick(Bytes bytes, Bytes pattern) {
  return _mm_shuffle_epi8(bytes, pattern);
}

// Four fields' digits, hundreds, tens and units at bytes 4i, 4i+1 and 4i+2, byte 4i+3 zero, as
// the four fields' values in 32-bit lanes: two multiply-adds, 100 h + 10 t beside u, then the two
// halves added.
TAVRIX_SSSE3 inline Bytes FieldValues(Bytes digits) {
  const __m128i halves = _mm_maddubs_epi16(digits, _mm_set1_epi32(0x0001'0A64));
  return _mm_madd_epi16(halves, _mm_set1_epi16(1));
}

// Whether a 32-bit lane exceeds `limit`, signed.
TAVRIX_SSSE3 inline bool AnyLaneAbove(Bytes lanes, int limit) {
  return _mm_movemask_epi8(_mm_cmpgt_epi32(lanes, _mm_set1_epi32(limit))) != 0;
}

// The low byte of each 32-bit lane, the first lane's the highest: four fields as a quad's value.
TAVRIX_SSSE3 inline std::uint32_t LowBytesHighFirst(Bytes lanes) {
  const __m128i order = _mm_setr_epi8(12, 8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(lanes, order)));
}

// A bit for each of the 64 bytes at `at` that equals `value`; reads exactly [at, at + 64).
TAVRIX_SSSE3 inline std::uint64_t EqualMask64(const char* at, char value) {
  std::uint64_t mask = 0;
  for (int i = 0; i < 4; ++i) {
    mask |= static_cast<std::uint64_t>(EqualMask(Load16(at + 16 * i), value)) << (16 * i);
  }
  return mask;
}

// The index of the lowest set bit of a nonzero mask.
inline unsigned LowestBit(unsigned mask) { return static_cast<unsigned>(__builtin_ctz(mask)); }
inline unsigned LowestBit64(std::uint64_t mask) {
  return static_cast<unsigned>(__builtin_ctzll(mask));
}

}  // namespace tavrix::ssse3

#endif
