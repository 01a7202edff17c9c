/* The yardstick for a banner run on a terminal: a static C program that asks the terminal for its
 * cursor once and then writes the same text, in light grey on black at that cursor, in one write.
 * The text is given as its arguments, one line each. */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char** argv) {
  int tty = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
  struct termios saved, quiet;
  if (tty < 0 || tcgetattr(tty, &saved) != 0) return 1;
  quiet = saved;
  quiet.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  if (tcsetattr(tty, TCSANOW, &quiet) != 0) return 1;
  int row = 0, column = 0;
  char answer[32];
  size_t got = 0;
  if (write(1, "\x1b[6n", 4) == 4) {
    struct pollfd wait = {tty, POLLIN, 0};
    while (got < sizeof answer - 1 && poll(&wait, 1, 1000) > 0) {
      ssize_t n = read(tty, answer + got, sizeof answer - 1 - got);
      if (n <= 0) break;
      got += (size_t)n;
      if (memchr(answer, 'R', got) != NULL) break;
    }
  }
  tcsetattr(tty, TCSANOW, &saved);
  answer[got] = '\0';
  if (sscanf(answer, "\x1b[%d;%dR", &row, &column) != 2) return 1;

  char text[4096];
  int length = snprintf(text, sizeof text,
                        "\x1b"
                        "7\x1b[%d;%dH\x1b[0;37;40m",
                        row, column);
  for (int i = 1; i < argc && length < (int)sizeof text; ++i) {
    length += snprintf(text + length, sizeof text - (size_t)length, "%s\r\n", argv[i]);
  }
  if (length >= (int)sizeof text) return 1;
  length += snprintf(text + length, sizeof text - (size_t)length,
                     "\x1b"
                     "8\x1b[%d;1H",
                     row + argc - 1);
  return write(1, text, (size_t)length) == length ? 0 : 1;
}
