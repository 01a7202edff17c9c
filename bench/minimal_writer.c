/* The yardstick for the tool's start-up: a static C program that writes the same line. */
#include <unistd.h>

int main(void) {
  static const char line[] = "3232235521\n";
  return write(1, line, sizeof line - 1) == (ssize_t)(sizeof line - 1) ? 0 : 1;
}
