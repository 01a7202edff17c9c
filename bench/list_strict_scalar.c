/* A strict yardstick of the list mode, scalar: a line of four fields of 1 to 3 digits separated by
   single points (a CR before its LF dropped) is a quad, its number written unless a field exceeds
   255 or it is 0.0.0.0; every other line gives an empty line. The list mode's reads and writes. */
#include "list_strict_io.h"

static const char* ParseLines(const char* at, const char* end) {
  for (;;) {
    const char* lf = memchr(at, '\n', (size_t)(end - at));
    if (lf == NULL) return at;
    const char* stop = lf > at && lf[-1] == '\r' ? lf - 1 : lf;
    uint32_t value = 0;
    int fields = 0;
    const char* p = at;
    while (p < stop && fields < 4) {
      unsigned field = 0;
      int digits = 0;
      while (p < stop && *p >= '0' && *p <= '9' && digits < 4) {
        field = field * 10 + (unsigned)(*p++ - '0');
        ++digits;
      }
      if (digits == 0 || digits > 3 || field > 255) break;
      value = value << 8 | field;
      ++fields;
      if (fields < 4) {
        if (p == stop || *p != '.') break;
        ++p;
      }
    }
    PutNumberLine(fields == 4 && p == stop ? value : 0);
    at = lf + 1;
  }
}

int main(void) { return RunList(); }
