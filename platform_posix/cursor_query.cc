#include "platform_posix/cursor_query.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform_posix/clock.h"
#include "platform_posix/descriptors.h"
#include "platform_posix/terminal_answers.h"
#include "platform_posix/terminal_lock.h"

namespace {

// A terminal that answers neither query gets plain lines after this long.
constexpr long kAnswerWaitMs = 1000;
// Once the cursor report is in, how long the device attributes, which the terminal sends right
// behind it, may take to follow.
constexpr long kAttributesWaitMs = 100;
// The cursor position, then the primary device attributes: one write.
constexpr char kQueries[] = "\x1b[6n\x1b[c";
// A size larger than this is taken as this.
constexpr int kLargestSize = 32767;

// The console input: asked for by the start-up, opened with the first cursor query.
bool console_input_wanted = false;
int console_input_fd = -1;
// The reserved handle of the console input; no descriptor of that number ever exists.
const HANDLE kConsoleInputHandle = reinterpret_cast<HANDLE>(std::intptr_t{INT32_MAX});

// While the cursor query runs: the user's modes, put back on every way out.
bool quiet = false;
termios user_modes;

// The terminal's size in columns and rows; false when it reports none.
bool WindowSize(int fd, int* width, int* height) {
  struct winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *width = std::min<int>(size.ws_col, kLargestSize);
  *height = std::min<int>(size.ws_row, kLargestSize);
  return true;
}

// The console input, opened on first use. It is the same terminal as the display and is where
// the queries are written too; non-blocking (this open is the tool's own), so that neither a
// read nor a write of the query can wait past the deadline, for a key or for a terminal stopped
// with Ctrl+S.
int ConsoleInput() {
  if (console_input_fd < 0 && console_input_wanted) {
    console_input_fd = posix::OpenAbove2("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  return console_input_fd;
}

// Writes the queries within the wait.
bool WriteQueries(int input, const timespec& start) {
  std::size_t done = 0;
  while (done < sizeof kQueries - 1) {
    ssize_t wrote = write(input, kQueries + done, sizeof kQueries - 1 - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      continue;
    }
    if (wrote < 0 && errno != EINTR && errno != EAGAIN) return false;
    long left = kAnswerWaitMs - posix::MillisecondsSince(start);
    if (left <= 0) return false;
    pollfd wait = {input, POLLOUT, 0};
    if (poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

// Reads the answers to the two queries within the wait: true with the cursor once its report
// has come; the device attributes end the wait, with or without it. Other bytes are dropped:
// keys typed during the round trip.
bool ReadAnswers(int input, const timespec& start, int* column, int* row) {
  long deadline = kAnswerWaitMs;
  posix::AnswerScan scan = {};
  for (;;) {
    long left = deadline - posix::MillisecondsSince(start);
    if (left <= 0) break;
    pollfd wait = {input, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if ((wait.revents & POLLIN) == 0) break;  // hung up
    unsigned char bytes[64];
    ssize_t got = read(input, bytes, sizeof bytes);
    if (got < 0 && errno != EINTR && errno != EAGAIN) break;
    if (got <= 0) continue;
    bool cursor_was_known = scan.cursor_known;
    posix::ScanAnswers(scan, bytes, static_cast<std::size_t>(got));
    if (scan.cursor_known && !cursor_was_known) {
      deadline = std::min(deadline, posix::MillisecondsSince(start) + kAttributesWaitMs);
    }
    if (scan.attributes_seen) break;
  }
  if (scan.cursor_known) {
    *column = scan.column;
    *row = scan.row;
  }
  return scan.cursor_known;
}

// Asks with the console input in non-canonical no-echo mode just for the query. Keys typed
// ahead, which only then can all be seen (a partial line counts as nothing in canonical mode),
// keep the terminal from being asked: the answer would be read with them. Signals that would end
// or stop the process are held for at most the wait, so that none can leave the user's terminal
// without echo.
bool AskQuietly(int input, int* column, int* row) {
  termios saved;
  if (tcgetattr(input, &saved) != 0) return false;
  termios quiet_modes = saved;
  quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet_modes.c_cc[VMIN] = 0;
  quiet_modes.c_cc[VTIME] = 0;

  sigset_t held, previous;
  sigemptyset(&held);
  for (int signal : {SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&held, signal);
  }
  sigprocmask(SIG_BLOCK, &held, &previous);
  user_modes = saved;
  quiet = true;
  bool answered = false;
  if (tcsetattr(input, TCSANOW, &quiet_modes) == 0) {
    int pending = 0;
    bool typed_ahead = ioctl(input, FIONREAD, &pending) != 0 || pending > 0;
    timespec start = posix::Now();
    answered = !typed_ahead && WriteQueries(input, start) && ReadAnswers(input, start, column, row);
  }
  posix::RestoreUserModes();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return answered;
}

}  // namespace

namespace posix {

HANDLE UseConsoleInput() {
  console_input_wanted = true;
  return kConsoleInputHandle;
}

bool IsConsoleInput(HANDLE handle) { return handle == kConsoleInputHandle; }

void CloseConsoleInput() {
  if (console_input_fd >= 0) close(console_input_fd);
  console_input_fd = -1;
  console_input_wanted = false;
}

bool CanAsk(int fd, int* width, int* height) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (!console_input_wanted) return false;
  if (tcgetsid(fd) != getsid(0) || tcgetpgrp(fd) != getpgrp()) return false;
  return WindowSize(fd, width, height);
}

bool AskCursor(int fd, int* column, int* row) {
  int input = ConsoleInput();
  return input >= 0 && TakeTurn(fd) && AskQuietly(input, column, row);
}

void RestoreUserModes() {
  if (!quiet) return;
  while (tcsetattr(console_input_fd, TCSANOW, &user_modes) != 0 && errno == EINTR) {
  }
  quiet = false;
}

}  // namespace posix
