/* A strict yardstick of the list mode, with SSSE3: the same rules as the scalar one. One 16-byte
   load a line; masks of its digits and points; the points' places give the four fields' lengths,
   which pick one of 81 shuffles; the shuffle and two multiply-adds give the four fields at once.
   Any other line is invalid. The list mode's reads and writes. */
#include <tmmintrin.h>

#include "list_strict_io.h"

static unsigned char shuffles[81][16] __attribute__((aligned(16)));

static void MakeShuffles(void) {
  for (int shape = 0; shape < 81; ++shape) {
    int lengths[4] = {shape / 27 + 1, shape / 9 % 3 + 1, shape / 3 % 3 + 1, shape % 3 + 1};
    int start = 0;
    for (int f = 0; f < 4; ++f) {
      int last = start + lengths[f] - 1;
      shuffles[shape][4 * f + 0] = lengths[f] == 3 ? (unsigned char)(last - 2) : 0x80;
      shuffles[shape][4 * f + 1] = lengths[f] >= 2 ? (unsigned char)(last - 1) : 0x80;
      shuffles[shape][4 * f + 2] = (unsigned char)last;
      shuffles[shape][4 * f + 3] = 0x80;
      start += lengths[f] + 1;
    }
  }
}

/* The line's bytes with its line end, or 0 when it is no quad within 16 bytes. */
static inline size_t Quad(const char* at, uint32_t* value) {
  __m128i bytes = _mm_loadu_si128((const __m128i*)at);
  __m128i digits = _mm_sub_epi8(bytes, _mm_set1_epi8('0'));
  unsigned digit_mask =
      (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, _mm_set1_epi8(9)), digits));
  unsigned points = (unsigned)_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.')));
  unsigned length = (unsigned)__builtin_ctz(~(digit_mask | points) | 0x10000u);
  size_t ending = at[length] == '\n' ? 1 : at[length] == '\r' && at[length + 1] == '\n' ? 2 : 0;
  points &= (1u << length) - 1;
  if (ending == 0 || __builtin_popcount(points) != 3) return 0;
  unsigned p0 = (unsigned)__builtin_ctz(points);
  points &= points - 1;
  unsigned p1 = (unsigned)__builtin_ctz(points);
  points &= points - 1;
  unsigned p2 = (unsigned)__builtin_ctz(points);
  unsigned a = p0 - 1, b = p1 - p0 - 2, c = p2 - p1 - 2, d = length - p2 - 2;
  if (a > 2 || b > 2 || c > 2 || d > 2) return 0;
  __m128i placed = _mm_shuffle_epi8(digits, *(const __m128i*)shuffles[a * 27 + b * 9 + c * 3 + d]);
  __m128i fields =
      _mm_madd_epi16(_mm_maddubs_epi16(placed, _mm_set1_epi32(0x00010A64)), _mm_set1_epi16(1));
  int over = _mm_movemask_epi8(_mm_cmpgt_epi32(fields, _mm_set1_epi32(255)));
  __m128i order = _mm_setr_epi8(12, 8, 4, 0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  *value = over ? 0 : (uint32_t)_mm_cvtsi128_si32(_mm_shuffle_epi8(fields, order));
  return length + ending;
}

static const char* ParseLines(const char* at, const char* end) {
  for (;;) {
    uint32_t value;
    /* The block's zero padding ends a quad that its end cut, which then waits for the next read. */
    size_t taken = Quad(at, &value);
    if (taken != 0) {
      PutNumberLine(value);
      at += taken;
      continue;
    }
    const char* lf = memchr(at, '\n', (size_t)(end - at));
    if (lf == NULL) return at;
    PutNumberLine(0);
    at = lf + 1;
  }
}

int main(void) {
  MakeShuffles();
  return RunList();
}
