/* The yardstick for a banner run on a terminal: a static C program that writes the same bytes as
 * the tool, its screen as one stream in one write (the user's renditions pushed, light grey on
 * black, each line with the edge probe and a line feed, the renditions given back), then the
 * number and its line end in two writes. The screen's lines are its arguments, the number last. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 2) return 1;
  char text[4096];
  int length = snprintf(text, sizeof text, "\x1b[#{\x1b[0;37;40m");
  for (int i = 1; i < argc - 1 && length < (int)sizeof text; ++i) {
    length += snprintf(text + length, sizeof text - (size_t)length, "%s \b\n", argv[i]);
  }
  if (length < (int)sizeof text) {
    length += snprintf(text + length, sizeof text - (size_t)length, "\x1b[0m\x1b[#}");
  }
  if (length >= (int)sizeof text) return 1;
  const char* number = argv[argc - 1];
  size_t digits = strlen(number);
  return write(1, text, (size_t)length) == length && write(1, number, digits) == (ssize_t)digits &&
                 write(1, "\n", 1) == 1
             ? 0
             : 1;
}
