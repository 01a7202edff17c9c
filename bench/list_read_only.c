/* The floor of the list benchmarks: standard input read to its end in the list mode's 64 KiB
   reads, nothing converted or written. */
#include <unistd.h>

int main(void) {
  static char block[1 << 16];
  for (;;) {
    ssize_t got = read(0, block, sizeof block);
    if (got <= 0) return got < 0;
  }
}
