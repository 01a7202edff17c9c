#include "platform_posix/cursor_query.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// A terminal that answers neither query gets plain lines after this long; a terminal that
// answers, however slowly, has this long for its device attributes, which end the wait.
constexpr long kAnswerWaitMs = 1000;
// The modes that would make the drawing land elsewhere (origin mode, insert mode), asked of the
// terminals that know them, then the cursor position, then the primary device attributes, which
// every VT terminal answers last: one write. Terminals that do not know the mode query ignore it.
constexpr char kQueries[] = "\x1b[?6$p\x1b[4$p\x1b[6n\x1b[c";
// A size larger than this is taken as this.
constexpr int kLargestSize = 32767;
// Where the kernel lets only an administrator give bytes back to a terminal's input.
constexpr char kGiveBackSetting[] = "/proc/sys/dev/tty/legacy_tiocsti";

// The console input: asked for by the start-up, opened with the first cursor query.
bool console_input_wanted = false;
int console_input_fd = -1;
// The reserved handle of the console input; no descriptor of that number ever exists.
const HANDLE kConsoleInputHandle = reinterpret_cast<HANDLE>(std::intptr_t{INT32_MAX});

// While the cursor query runs: the user's modes and the ones the query set; the user's go back
// on every way out, where the terminal still holds the query's.
bool quiet = false;
termios user_modes;
termios quiet_modes;
// The signals that would end the process, held while the modes are the query's.
sigset_t ending_signals_held;
bool ending_signals_are_held = false;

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

// Reads the answers within the wait, never a byte past the device attributes, which end it; a
// hang-up ends it too. Every byte that is no answer is kept in the scan.
void ReadAnswers(int input, const timespec& start, posix::AnswerScan& scan) {
  for (;;) {
    std::size_t wanted = posix::AnswerBytesWanted(scan);
    if (wanted == 0) return;
    unsigned char bytes[8];
    ssize_t got = read(input, bytes, std::min(wanted, sizeof bytes));
    if (got > 0) {
      posix::ScanAnswers(scan, bytes, static_cast<std::size_t>(got));
      if (scan.attributes_seen || scan.full) return;
      continue;
    }
    if (got < 0 && errno != EINTR && errno != EAGAIN) return;
    long left = kAnswerWaitMs - posix::MillisecondsSince(start);
    if (left <= 0) return;
    pollfd wait = {input, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (wait.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return;  // hung up
  }
}

// True where the kernel lets this process put bytes into its terminal's input (TIOCSTI): always
// before Linux 6.2, and afterwards unless an administrator turned it off for all but itself.
bool CanGiveBack() {
  int setting = posix::OpenAbove2(kGiveBackSetting, O_RDONLY);
  if (setting < 0) return true;
  char value = '1';
  ssize_t got = read(setting, &value, 1);
  close(setting);
  return got != 1 || value != '0' || geteuid() == 0;
}

// Sets the terminal's modes, again if a signal broke the call off.
void SetModes(int fd, const termios& modes) {
  while (tcsetattr(fd, TCSANOW, &modes) != 0 && errno == EINTR) {
  }
}

// True when the terminal still holds the modes that the query set: no other program (a pager
// started in the same pipeline) has set its own since.
bool ModesStillQuiet(int input) {
  termios now;
  if (tcgetattr(input, &now) != 0) return false;
  return now.c_iflag == quiet_modes.c_iflag && now.c_oflag == quiet_modes.c_oflag &&
         now.c_lflag == quiet_modes.c_lflag &&
         std::memcmp(now.c_cc, quiet_modes.c_cc, sizeof now.c_cc) == 0;
}

// Puts the user's modes back, where they are still the query's, and gives the kept bytes back to
// the terminal's input, in order and followed by whatever is still waiting there: with line
// input already back, so that a partial line stays one that the user can still edit. They were
// echoed when typed ahead, and are not echoed again.
void EndQuiet(int input, const unsigned char* kept, std::size_t kept_count) {
  unsigned char bytes[posix::kMostKeptBytes];
  std::size_t count = 0;
  int pending = 0;
  if ((kept_count > 0 || (ioctl(input, FIONREAD, &pending) == 0 && pending > 0)) && CanGiveBack()) {
    std::memcpy(bytes, kept, kept_count);
    count = kept_count;
    while (count < sizeof bytes) {
      ssize_t got = read(input, bytes + count, sizeof bytes - count);
      if (got <= 0) break;
      count += static_cast<std::size_t>(got);
    }
  }
  if (!ModesStillQuiet(input)) {
    // Another program's modes: they are left alone, and so is its input.
  } else if (count == 0) {
    SetModes(input, user_modes);
  } else {
    termios silent = user_modes;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    silent.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL | IUCLC | ISTRIP);
    SetModes(input, silent);
    for (std::size_t i = 0; i < count; ++i) ioctl(input, TIOCSTI, &bytes[i]);
    SetModes(input, user_modes);
  }
  quiet = false;
}

// Gives back the signals held while the modes were the query's.
void ReleaseEndingSignals() {
  if (!ending_signals_are_held) return;
  sigprocmask(SIG_UNBLOCK, &ending_signals_held, nullptr);
  ending_signals_are_held = false;
}

// Asks with the console input in non-canonical no-echo mode just for the query. Keys typed
// ahead, which only then can all be seen (a partial line counts as nothing in canonical mode),
// keep the terminal from being asked: the answer would be read with them. Signals that would end
// the process are held for at most the wait, so that none can leave the user's terminal without
// echo; the size is read once they are, and a change of it meanwhile (SIGWINCH, held too) means
// that the answer's cursor no longer stands where it was.
bool AskQuietly(int input, posix::CursorAnswer* answer) {
  constexpr int kHeld[] = {SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGWINCH};
  sigset_t held, before;
  sigemptyset(&held);
  for (int signal : kHeld) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &before);
  // Only the ones blocked here are given back; a SIGWINCH blocked already says nothing.
  sigemptyset(&ending_signals_held);
  for (int signal : kHeld) {
    if (!sigismember(&before, signal)) sigaddset(&ending_signals_held, signal);
  }
  ending_signals_are_held = true;
  termios saved;
  if (!WindowSize(input, &answer->width, &answer->height) || tcgetattr(input, &saved) != 0) {
    ReleaseEndingSignals();
    return false;
  }
  quiet_modes = saved;
  quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet_modes.c_cc[VMIN] = 0;
  quiet_modes.c_cc[VTIME] = 0;
  user_modes = saved;
  quiet = true;
  posix::AnswerScan scan = {};
  if (tcsetattr(input, TCSANOW, &quiet_modes) == 0) {
    int pending = 0;
    bool typed_ahead = ioctl(input, FIONREAD, &pending) != 0 || pending > 0;
    timespec start = posix::Now();
    if (!typed_ahead && WriteQueries(input, start)) ReadAnswers(input, start, scan);
  }
  bool placed = scan.cursor_known && !scan.origin_mode && !scan.insert_mode;
  if (scan.cursor_known) posix::TakeLastReport(scan);
  EndQuiet(input, scan.kept, scan.kept_count);
  sigset_t pending_signals;
  if (sigismember(&ending_signals_held, SIGWINCH) && sigpending(&pending_signals) == 0 &&
      sigismember(&pending_signals, SIGWINCH)) {
    placed = false;
  }
  ReleaseEndingSignals();
  answer->column = scan.column;
  answer->row = scan.row;
  return placed;
}

// True when standard input or output is a pipe or a socket: the tool runs in a pipeline whose
// other programs share its terminal, and one of them (a pager, as in tavrix -h | less) may save
// the terminal's modes at any moment, the query's quiet ones included, and put them back when it
// ends. No query, so no such moment: plain lines.
bool InPipeline() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO}) {
    struct stat status;
    if (fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode))) {
      return true;
    }
  }
  return false;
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

bool CanAsk(int fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (!console_input_wanted) return false;
  return tcgetsid(fd) == getsid(0) && tcgetpgrp(fd) == getpgrp() && !InPipeline();
}

bool AskCursor(int fd, CursorAnswer* answer) {
  int input = ConsoleInput();
  return input >= 0 && TakeTurn(fd) && AskQuietly(input, answer);
}

void RestoreUserModes() {
  if (quiet) {
    if (ModesStillQuiet(console_input_fd)) {
      SetModes(console_input_fd, user_modes);
    }
    quiet = false;
  }
  ReleaseEndingSignals();
}

}  // namespace posix
