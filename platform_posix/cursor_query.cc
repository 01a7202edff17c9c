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
#include <string>
#include <utility>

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
// Where the process's capabilities are, and the bit of the administrator's that TIOCSTI asks for.
constexpr char kProcessStatus[] = "/proc/self/status";
constexpr int kCapSysAdmin = 21;
// What a terminal's input queue holds (the kernel's line discipline keeps 4,096 bytes, one of
// them free): the most keys that can be given back at once.
constexpr std::size_t kInputQueueRoom = 4095;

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

// True when the process holds CAP_SYS_ADMIN in its effective set (/proc/self/status's CapEff):
// root in a container may well lack it.
bool HoldsSystemAdministration() {
  int status = posix::OpenAbove2(kProcessStatus, O_RDONLY);
  if (status < 0) return false;
  char text[4096];
  ssize_t got = read(status, text, sizeof text - 1);
  close(status);
  if (got <= 0) return false;
  text[got] = '\0';
  const char* field = std::strstr(text, "\nCapEff:");
  if (field == nullptr) return false;
  char* end = nullptr;
  unsigned long long effective = std::strtoull(field + 9, &end, 16);
  return end != field + 9 && (effective >> kCapSysAdmin & 1) != 0;
}

// True where the kernel lets this process put bytes into its terminal's input (TIOCSTI): always
// before Linux 6.2, and afterwards unless an administrator turned it off for all but those who
// hold CAP_SYS_ADMIN.
bool CanGiveBack() {
  int setting = posix::OpenAbove2(kGiveBackSetting, O_RDONLY);
  if (setting < 0) return true;
  char value = '1';
  ssize_t got = read(setting, &value, 1);
  close(setting);
  return got != 1 || value != '0' || HoldsSystemAdministration();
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

// The bytes waiting in the terminal's input queue; a failure counts as some.
int Pending(int input) {
  int pending = 0;
  return ioctl(input, FIONREAD, &pending) == 0 ? pending : 1;
}

// Interrupt and quit keys during the wait: the kernel discards the input queued before them, so
// the keys read before them are discarded too. Counted by a handler for the wait's length only;
// Ctrl+Z (held) is seen pending.
volatile sig_atomic_t interrupts = 0;
sig_atomic_t interrupts_taken = 0;
bool suspend_seen = false;
bool interrupts_watched = false;
struct sigaction interrupt_before;
struct sigaction quit_before;

void CountInterrupt(int) { interrupts = interrupts + 1; }

bool SuspendPending() {
  sigset_t pending;
  return sigpending(&pending) == 0 && sigismember(&pending, SIGTSTP);
}

void WatchInterrupts() {
  struct sigaction action = {};
  action.sa_handler = CountInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &interrupt_before);
  sigaction(SIGQUIT, &action, &quit_before);
  interrupts_taken = interrupts;
  suspend_seen = SuspendPending();
  interrupts_watched = true;
}

// True when an interrupt, quit or suspend key has come since the last look.
bool InterruptSeen() {
  if (!interrupts_watched) return false;
  bool seen = interrupts != interrupts_taken;
  interrupts_taken = interrupts;
  if (!suspend_seen && SuspendPending()) seen = suspend_seen = true;
  return seen;
}

// The dispositions as they were, unless the run has set others meanwhile (the list mode, which
// the interrupt keys end); an interrupt that the run does not ignore is delivered now.
void StopWatchingInterrupts() {
  if (!interrupts_watched) return;
  interrupts_watched = false;
  struct sigaction now;
  if (sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler == CountInterrupt) {
    sigaction(SIGINT, &interrupt_before, nullptr);
  }
  if (sigaction(SIGQUIT, nullptr, &now) == 0 && now.sa_handler == CountInterrupt) {
    sigaction(SIGQUIT, &quit_before, nullptr);
  }
  if (interrupts != 0 && sigaction(SIGINT, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) {
    raise(SIGINT);
  }
  interrupts = 0;
}

// Reads the answers within the wait, never a byte past the device attributes, which end it; a
// hang-up ends it too. Every byte that is no answer is kept in the scan, without a cap but the
// memory bound; the keys read before an interrupt key are dropped, as the kernel drops its queue.
void ReadAnswers(int input, const timespec& start, posix::AnswerScan& scan) {
  for (;;) {
    std::size_t wanted = posix::AnswerBytesWanted(scan);
    if (wanted == 0) return;
    unsigned char bytes[8];
    ssize_t got = read(input, bytes, std::min(wanted, sizeof bytes));
    if (InterruptSeen()) posix::DiscardKeys(scan);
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

// The keys to give back when the query ends, and whether they are echoed then: the ones typed
// during the wait were never shown, the ones typed ahead were, when typed.
std::string keys;
bool echo_keys = false;

// Reads whatever the input queue holds behind the keys, so that all go back in order.
void TakeQueued(int input) {
  char bytes[4096];
  for (;;) {
    ssize_t got = read(input, bytes, sizeof bytes);
    if (InterruptSeen()) keys.clear();
    if (got > 0 && keys.size() + static_cast<std::size_t>(got) <= posix::kMostKeptBytes) {
      keys.append(bytes, static_cast<std::size_t>(got));
    } else if (!(got < 0 && errno == EINTR)) {
      return;
    }
  }
}

// How many of the keys the input queue can take back: all of them when they fit, else up to the
// last line end that does, so that no command is cut inside.
std::size_t KeysThatFit(int input) {
  int pending = Pending(input);
  std::size_t room = pending >= 0 && static_cast<std::size_t>(pending) < kInputQueueRoom
                         ? kInputQueueRoom - static_cast<std::size_t>(pending)
                         : 0;
  if (keys.size() <= room) return keys.size();
  std::size_t line_end = keys.find_last_of("\r\n", room - 1);
  return line_end == std::string::npos || room == 0 ? room : line_end + 1;
}

// Ends the query: the user's modes back, where they are still the query's, with the keys read
// given back to the terminal's input first, in order and followed by whatever still waits there,
// which is read first: with line input already on, so that a partial line stays one that the user
// can still edit, and echoed as the user has it where they were never shown.
void EndQuiet(int input) {
  if (!ModesStillQuiet(input)) {
    // Another program's modes: they are left alone, and so is its input behind the keys.
    for (char key : keys) ioctl(input, TIOCSTI, &key);
  } else {
    if (!keys.empty()) TakeQueued(input);
    if (keys.empty()) {
      SetModes(input, user_modes);
    } else {
      termios giving = user_modes;
      if (!echo_keys) giving.c_lflag &= ~static_cast<tcflag_t>(ECHO);
      giving.c_iflag &= ~static_cast<tcflag_t>(INLCR | IGNCR | ICRNL | IUCLC | ISTRIP);
      SetModes(input, giving);
      std::size_t count = KeysThatFit(input);
      for (std::size_t i = 0; i < count; ++i) ioctl(input, TIOCSTI, &keys[i]);
      SetModes(input, user_modes);
    }
  }
  keys.clear();
  std::string().swap(keys);
  quiet = false;
}

// Gives back the signals held while the modes were the query's.
void ReleaseEndingSignals() {
  if (!ending_signals_are_held) return;
  sigprocmask(SIG_UNBLOCK, &ending_signals_held, nullptr);
  ending_signals_are_held = false;
}

// Ends the query where it is still under way: the modes and the keys back, then the signals.
void FinishQuery() {
  if (quiet) EndQuiet(console_input_fd);
  StopWatchingInterrupts();
  ReleaseEndingSignals();
}

// Asks with the console input in non-canonical no-echo mode just for the query. Keys typed
// ahead keep the terminal from being asked, since the answers would come behind them: whole lines
// are seen before, and stay in the kernel's queue untouched; a partial line is seen only once
// line input is off, and is given back so that it can still be edited. Where nothing can be
// given back the terminal is not asked at all: the keys typed during the wait would be lost.
// Signals that would end the process are held while the modes are the query's, so that none can
// leave the user's terminal without echo; the size is read once they are, and a change of it
// meanwhile (SIGWINCH, held too) means that the answer's cursor no longer stands where it was.
// When the cursor is known, the query stays under way until the drawing is written
// (FinishQuery): the keys typed during the wait echo after it, where the user reads on.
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
  if (!WindowSize(input, &answer->width, &answer->height) || tcgetattr(input, &saved) != 0 ||
      !CanGiveBack() || Pending(input) > 0) {
    ReleaseEndingSignals();
    return false;
  }
  quiet_modes = saved;
  quiet_modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet_modes.c_cc[VMIN] = 0;
  quiet_modes.c_cc[VTIME] = 0;
  user_modes = saved;
  quiet = true;
  if (tcsetattr(input, TCSANOW, &quiet_modes) != 0) {
    FinishQuery();
    return false;
  }
  if (Pending(input) > 0) {
    echo_keys = false;
    TakeQueued(input);
    FinishQuery();
    return false;
  }
  posix::AnswerScan scan = {};
  WatchInterrupts();
  timespec start = posix::Now();
  if (WriteQueries(input, start)) ReadAnswers(input, start, scan);
  bool placed = scan.cursor_known && !scan.origin_mode && !scan.insert_mode;
  if (scan.cursor_known) posix::TakeLastReport(scan);
  keys = std::move(scan.kept);
  echo_keys = true;
  sigset_t pending_signals;
  if (sigismember(&ending_signals_held, SIGWINCH) && sigpending(&pending_signals) == 0 &&
      sigismember(&pending_signals, SIGWINCH)) {
    placed = false;
  }
  answer->column = scan.column;
  answer->row = scan.row;
  if (!placed) FinishQuery();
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

void FinishCursorQuery() { FinishQuery(); }

}  // namespace posix
