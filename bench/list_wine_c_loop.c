/* The yardstick of Tavrix.exe's list mode under wine, built with mingw-w64: a plain C loop over
   fgets, a strict parse of plain quads (four fields of 1 to 3 digits, single points) and printf,
   one line of output for each line of input (the number, or an empty line), as a C programmer
   writes it. */
#include <stdio.h>
#include <string.h>

int main(void) {
  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    size_t length = strcspn(line, "\r\n");
    unsigned value = 0;
    int fields = 0;
    size_t at = 0;
    while (fields < 4) {
      unsigned field = 0;
      int digits = 0;
      while (at < length && line[at] >= '0' && line[at] <= '9' && digits < 4) {
        field = field * 10 + (unsigned)(line[at++] - '0');
        ++digits;
      }
      if (digits == 0 || digits > 3 || field > 255) break;
      value = value << 8 | field;
      if (++fields < 4) {
        if (at == length || line[at] != '.') break;
        ++at;
      }
    }
    if (fields == 4 && at == length && value != 0) {
      printf("%u\n", value);
    } else {
      printf("\n");
    }
  }
  return 0;
}
