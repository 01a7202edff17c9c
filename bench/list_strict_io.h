/* The input and output of the strict yardsticks, the same as the list mode's: reads of 64 KiB into
   a block with room for a cut line before it and 64 bytes of padding after it, and one output
   block of 64 KiB written when full. Each yardstick supplies ParseLines, which converts the
   whole lines from at on and gives where the first line that the block's end cut starts. */
#ifndef TAVRIX_BENCH_LIST_STRICT_IO_H
#define TAVRIX_BENCH_LIST_STRICT_IO_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 1 << 16, kCarry = 256, kPadding = 64 };

static char output[kBlock];
static size_t pending;

static void FlushOutput(void) {
  size_t at = 0;
  while (at < pending) {
    ssize_t wrote = write(1, output + at, pending - at);
    if (wrote <= 0) _exit(1);
    at += (size_t)wrote;
  }
  pending = 0;
}

static const char kPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

/* The value's digits and LF, or an LF alone for 0 (an invalid line). */
static inline void PutNumberLine(uint32_t value) {
  if (pending + 11 > kBlock) FlushOutput();
  char* out = output + pending;
  if (value != 0) {
    int count = value >= 1000000000u  ? 10
                : value >= 100000000u ? 9
                : value >= 10000000u  ? 8
                : value >= 1000000u   ? 7
                : value >= 100000u    ? 6
                : value >= 10000u     ? 5
                : value >= 1000u      ? 4
                : value >= 100u       ? 3
                : value >= 10u        ? 2
                                      : 1;
    char* at = out + count;
    while (value >= 100) {
      at -= 2;
      memcpy(at, kPairs + 2 * (value % 100), 2);
      value /= 100;
    }
    if (value >= 10) {
      memcpy(at - 2, kPairs + 2 * value, 2);
    } else {
      at[-1] = (char)('0' + value);
    }
    out += count;
  }
  *out = '\n';
  pending = (size_t)(out + 1 - output);
}

static const char* ParseLines(const char* at, const char* end);

/* Reads standard input to its end, lines cut by a read's end carried over to the next; a last line
   without LF counts. A cut line longer than kCarry bytes ends it with status 1: the benchmark's
   lists have none. */
static int RunList(void) {
  static char block[kCarry + kBlock + kPadding];
  char* const start = block + kCarry;
  size_t carried = 0;
  for (;;) {
    ssize_t got = read(0, start, kBlock);
    if (got < 0) return 1;
    if (got == 0) break;
    const char* from = start - carried;
    const char* end = start + got;
    memset(start + got, 0, kPadding);
    const char* cut = ParseLines(from, end);
    carried = (size_t)(end - cut);
    if (carried > kCarry) return 1;
    memmove(start - carried, cut, carried);
  }
  if (carried > 0) {
    static char last[kCarry + kPadding];
    memcpy(last, start - carried, carried);
    last[carried] = '\n';
    ParseLines(last, last + carried + 1);
  }
  FlushOutput();
  return 0;
}

#endif
