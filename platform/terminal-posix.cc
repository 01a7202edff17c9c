// The console screen buffer on a POSIX terminal. The buffer is the terminal's screen; the cursor
// is asked for once (ESC [ 6 n, with a device-attributes query behind it that every VT terminal
// answers in order) and then followed by the layer itself. Cells are drawn with VT sequences,
// each byte as its code page 437 glyph in UTF-8, and held back until the process writes
// anything else or ends: a screen reaches the terminal in one write, between DECSC and DECRC so
// that the user's own text attributes come back. Runs on one terminal take turns: a lock on the
// terminal is held from the query to the last drawn cell. A terminal that cannot be asked (TERM
// dumb or unset, not the controlling terminal, keys typed ahead, no answer in time) gets plain
// lines instead: an endless buffer whose cursor only ever moves forward.
#include "platform/terminal-posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fd-posix.h"
#include "platform/platform.h"

namespace {

// Plain lines: a buffer so wide and so high that no text reaches its edge.
constexpr int kEndless = 32767;
// A terminal that answers neither query gets plain lines after this long.
constexpr long kAnswerWaitMs = 1000;
// Once the cursor report is in, how long the device attributes, which the terminal sends right
// behind it, may take to follow.
constexpr long kAttributesWaitMs = 100;
// How long a run waits for another run on the same terminal to finish drawing.
constexpr long kTurnWaitMs = 2000;
// The cursor position, then the primary device attributes: one write.
constexpr char kQueries[] = "\x1b[6n\x1b[c";

struct Terminal {
  bool known;       // the terminal below has been set up
  int fd;           // the descriptor the display draws through
  dev_t device;     // the terminal device behind it
  bool vt;          // it answered the cursor query: cells are placed with VT sequences
  bool lf_returns;  // it turns LF into CR LF (onlcr): a line feed also returns the cursor
  int width;
  int height;
  int x;  // the cursor, always within the screen
  int y;
  int pen_x;  // plain lines only: where the terminal's own cursor stands
  int pen_y;
};

Terminal terminal = {};
// The drawing held back until FlushDisplay writes it in one go.
Text drawing;
// This run holds the terminal's lock: no other run queries or draws meanwhile.
bool turn_taken = false;

// The console input: asked for by the start-up, opened with the first cursor query.
bool console_input_wanted = false;
int console_input_fd = -1;
// The reserved handle of the console input; no descriptor of that number ever exists.
const HANDLE kConsoleInputHandle = reinterpret_cast<HANDLE>(std::intptr_t{INT32_MAX});

// While the cursor query runs: the user's modes, put back on every way out.
bool quiet = false;
termios user_modes;

// Code page 437 glyphs of the bytes 0 to 31 (0 as a blank) and 128 to 255; 32 to 126 are
// themselves and 127 is U+2302.
// clang-format off
constexpr char16_t kLowGlyphs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};
constexpr char16_t kHighGlyphs[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

// Appends a byte's glyph in UTF-8 (every glyph lies below U+10000).
void AppendGlyph(Text& out, unsigned char byte) {
  char16_t code = byte < 32     ? kLowGlyphs[byte]
                  : byte >= 128 ? kHighGlyphs[byte - 128]
                  : byte == 127 ? char16_t{0x2302}
                                : char16_t{byte};
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Writes all the bytes of up to two pieces, with one writev when the terminal takes them whole.
bool WriteAll(int fd, const char* first, std::size_t first_size, const char* second = nullptr,
              std::size_t second_size = 0) {
  iovec pieces[2] = {{const_cast<char*>(first), first_size},
                     {const_cast<char*>(second), second_size}};
  int index = 0;
  while (index < 2) {
    if (pieces[index].iov_len == 0) {
      ++index;
      continue;
    }
    ssize_t wrote = writev(fd, pieces + index, 2 - index);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      os::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    for (std::size_t done = static_cast<std::size_t>(wrote); done > 0 && index < 2;) {
      std::size_t taken = std::min(done, pieces[index].iov_len);
      pieces[index].iov_base = static_cast<char*>(pieces[index].iov_base) + taken;
      pieces[index].iov_len -= taken;
      done -= taken;
      if (pieces[index].iov_len == 0) ++index;
    }
  }
  return true;
}

// The terminal device behind a descriptor.
bool DeviceOf(int fd, dev_t* device) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  *device = status.st_rdev;
  return true;
}

// The terminal's size in columns and rows; false when it reports none.
bool WindowSize(int fd, int* width, int* height) {
  struct winsize size = {};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0 || size.ws_row == 0) return false;
  *width = std::min<int>(size.ws_col, kEndless);
  *height = std::min<int>(size.ws_row, kEndless);
  return true;
}

// True when the terminal can be asked for its cursor: it understands VT sequences, it is the
// controlling terminal that the console input reads, the tool runs in its foreground (a
// background process changing its modes would be stopped), and it has a size.
bool CanAsk(int fd, int* width, int* height) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (!console_input_wanted) return false;
  if (tcgetsid(fd) != getsid(0) || tcgetpgrp(fd) != getpgrp()) return false;
  return WindowSize(fd, width, height);
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Takes the terminal's lock, waiting for another run to finish drawing for a bounded time; false
// when that run keeps it too long. Where the terminal takes no locks, the run goes ahead.
bool TakeTurn(int fd) {
  if (turn_taken) return true;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    if (fcntl(fd, F_SETLK, &lock) == 0) {
      turn_taken = true;
      return true;
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return true;
    if (MillisecondsSince(start) >= kTurnWaitMs) return false;
    timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void ReleaseTurn() {
  if (!turn_taken) return;
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(terminal.fd, F_SETLK, &lock);
  turn_taken = false;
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
    long left = kAnswerWaitMs - MillisecondsSince(start);
    if (left <= 0) return false;
    pollfd wait = {input, POLLOUT, 0};
    if (poll(&wait, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
  }
  return true;
}

// Reads the answers to the two queries within the wait: true with the cursor once its report
// (ESC [ row ; column R) has come; the device attributes (ESC [ ? ... c) end the wait, with or
// without it. Bytes before the answers are dropped: keys typed during the round trip.
bool ReadAnswers(int input, const timespec& start, int* column, int* row) {
  long deadline = kAnswerWaitMs;
  bool cursor_known = false;
  enum { kIdle, kEscape, kParameters } state = kIdle;
  bool private_marker = false;
  int separators = 0;
  long numbers[2] = {0, 0};
  for (;;) {
    long left = deadline - MillisecondsSince(start);
    if (left <= 0) return cursor_known;
    pollfd wait = {input, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return cursor_known;
    if (ready <= 0) continue;
    if ((wait.revents & POLLIN) == 0) return cursor_known;  // hung up
    unsigned char bytes[64];
    ssize_t got = read(input, bytes, sizeof bytes);
    if (got < 0 && errno != EINTR && errno != EAGAIN) return cursor_known;
    for (ssize_t i = 0; i < got; ++i) {
      unsigned char byte = bytes[i];
      if (byte == 0x1B) {
        state = kEscape;
      } else if (state == kEscape) {
        state = byte == '[' ? kParameters : kIdle;
        private_marker = false;
        separators = 0;
        numbers[0] = numbers[1] = 0;
      } else if (state != kParameters) {
        continue;
      } else if (byte == '?' && separators == 0 && numbers[0] == 0) {
        private_marker = true;
      } else if (byte >= '0' && byte <= '9') {
        if (separators < 2) {
          long& number = numbers[separators];
          number = std::min(number * 10 + (byte - '0'), 100000L);
        }
      } else if (byte == ';') {
        separators = std::min(separators + 1, 2);
      } else if (byte == 'c' && private_marker) {
        return cursor_known;
      } else {
        if (byte == 'R' && !private_marker && separators == 1 && numbers[0] > 0 && numbers[1] > 0) {
          *row = static_cast<int>(numbers[0] - 1);
          *column = static_cast<int>(numbers[1] - 1);
          cursor_known = true;
          deadline = std::min(deadline, MillisecondsSince(start) + kAttributesWaitMs);
        }
        state = kIdle;
      }
    }
  }
}

// Puts the user's modes back on the console input if the query changed them.
void RestoreUserModes() {
  if (!quiet) return;
  while (tcsetattr(console_input_fd, TCSANOW, &user_modes) != 0 && errno == EINTR) {
  }
  quiet = false;
}

// Asks the terminal where its cursor is, with the console input in non-canonical no-echo mode
// just for the query. Keys typed ahead, which only then can all be seen (a partial line counts
// as nothing in canonical mode), keep the terminal from being asked: the answer would be read
// with them. Signals that would end or stop the process are held for at most the wait, so that
// none can leave the user's terminal without echo.
bool AskCursor(int input, int* column, int* row) {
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
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    answered = !typed_ahead && WriteQueries(input, start) && ReadAnswers(input, start, column, row);
  }
  RestoreUserModes();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return answered;
}

// Opens the console input, takes the turn and asks. The turn, once taken, is kept until the
// drawing is written, plain lines included, so that no other run draws over them.
bool Ask(int fd, int* column, int* row) {
  int input = ConsoleInput();
  return input >= 0 && TakeTurn(fd) && AskCursor(input, column, row);
}

// What takes the terminal's cursor to column 0 of the next row, scrolling on the last one.
const char* LineFeed() { return terminal.lf_returns ? "\n" : "\r\n"; }

// The drawing, begun on a VT terminal with DECSC (the user's attributes saved, given back by
// DECRC at the flush) and with the turn taken again if a flush gave it away.
Text& Drawing() {
  if (drawing.empty() && terminal.vt) {
    TakeTurn(terminal.fd);
    drawing +=
        "\x1b"
        "7";
  }
  return drawing;
}

// Sets up the terminal record for a terminal met for the first time.
void SetUp(int fd, dev_t device, tcflag_t output_flags) {
  terminal = Terminal{};
  terminal.known = true;
  terminal.fd = fd;
  terminal.device = device;
  terminal.lf_returns = (output_flags & OPOST) != 0 && (output_flags & ONLCR) != 0;
  int column = 0, row = 0;
  terminal.vt = CanAsk(fd, &terminal.width, &terminal.height) && Ask(fd, &column, &row);
  if (!terminal.vt) {
    terminal.width = terminal.height = kEndless;
    return;
  }
  terminal.x = std::min(column, terminal.width - 1);
  terminal.y = std::min(row, terminal.height - 1);
  // A cursor in the last column is taken for a wrap that earlier output left deferred: the
  // text starts on the next row, as on a console, rather than over that output's last cell.
  if (terminal.width > 1 && terminal.x == terminal.width - 1) {
    Drawing() += LineFeed();
    terminal.x = 0;
    terminal.y = std::min(terminal.y + 1, terminal.height - 1);
  }
}

// The terminal record for a display handle, set up on first use; null (last error set) when
// the handle is not a terminal.
Terminal* TerminalOf(HANDLE handle) {
  int fd = posix::FdOf(handle);
  if (terminal.known && fd == terminal.fd) return &terminal;
  tcflag_t output_flags = 0;
  dev_t device;
  if (fd < 0 || !posix::IsTerminal(fd, &output_flags) || !DeviceOf(fd, &device)) {
    os::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (terminal.known && terminal.device == device) {
    terminal.fd = fd;
  } else {
    posix::FlushDisplay();
    SetUp(fd, device, output_flags);
  }
  return &terminal;
}

// VT: the sequence that puts the terminal's cursor at a cell.
void AppendMove(Text& out, int column, int row) {
  out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

// VT: the colours of a console attribute (bits 0-3 foreground, 4-7 background, each blue, green,
// red and intensity), after a reset of every other rendition.
void AppendColours(Text& out, WORD attribute) {
  auto ansi = [](int colour) { return (colour & 1) << 2 | (colour & 2) | (colour & 4) >> 2; };
  int foreground = attribute & 0xF, background = (attribute >> 4) & 0xF;
  out += "\x1b[0;" + std::to_string((foreground & 8 ? 90 : 30) + ansi(foreground)) + ';' +
         std::to_string((background & 8 ? 100 : 40) + ansi(background)) + 'm';
}

// Plain lines: moves the terminal's cursor forward to a cell with line ends and blanks; a cell
// behind it cannot be reached and leaves it where it is.
void AppendPenMove(Text& out, int column, int row) {
  if (row > terminal.pen_y) {
    for (int n = terminal.pen_y; n < row; ++n) out += LineFeed();
    terminal.pen_y = row;
    terminal.pen_x = 0;
  }
  if (row == terminal.pen_y && column > terminal.pen_x) {
    out.append(static_cast<std::size_t>(column - terminal.pen_x), ' ');
    terminal.pen_x = column;
  }
}

bool Fail(DWORD code) {
  os::SetLastError(code);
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
  FlushDisplay();
  if (console_input_fd >= 0) close(console_input_fd);
  console_input_fd = -1;
  console_input_wanted = false;
}

void FlushDisplay() {
  if (!drawing.empty()) {
    // DECRC gives back the user's attributes; then the cursor goes where the layer has it.
    char end[40] = "";
    int length = 0;
    if (terminal.vt) {
      length = std::snprintf(end, sizeof end,
                             "\x1b"
                             "8\x1b[%d;%dH",
                             terminal.y + 1, terminal.x + 1);
    }
    WriteAll(terminal.fd, drawing.data(), drawing.size(), end,
             static_cast<std::size_t>(std::max(length, 0)));
    drawing.clear();
  }
  ReleaseTurn();
}

void EndTerminal() {
  RestoreUserModes();
  FlushDisplay();
}

Text Cp437Glyph(unsigned char byte) {
  Text glyph;
  AppendGlyph(glyph, byte);
  return glyph;
}

}  // namespace posix

namespace os {

BOOL GetConsoleScreenBufferInfo(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  if (TerminalOf(handle) == nullptr) return FALSE;
  SHORT width = static_cast<SHORT>(terminal.width), height = static_cast<SHORT>(terminal.height);
  info->dwSize = {width, height};
  info->dwCursorPosition = {static_cast<SHORT>(terminal.x), static_cast<SHORT>(terminal.y)};
  info->wAttributes = 7;
  info->srWindow = {0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
  info->dwMaximumWindowSize = {width, height};
  return TRUE;
}

// Draws the cells of the region (clipped to the screen and to the source) in place; the cursor
// stays where it was. The region is set to the rectangle actually drawn.
BOOL WriteConsoleOutputA(HANDLE handle, const CHAR_INFO* cells, COORD size, COORD origin,
                         SMALL_RECT* region) {
  if (TerminalOf(handle) == nullptr) return FALSE;
  if (cells == nullptr || region == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  int left = std::max<int>(region->Left, 0), top = std::max<int>(region->Top, 0);
  int right =
      std::min({int{region->Right}, terminal.width - 1, region->Left + size.X - origin.X - 1});
  int bottom =
      std::min({int{region->Bottom}, terminal.height - 1, region->Top + size.Y - origin.Y - 1});
  if (origin.X < 0 || origin.Y < 0) right = left - 1;

  Text out;
  for (int row = top; row <= bottom && left <= right; ++row) {
    const CHAR_INFO* line = cells + (origin.Y + row - region->Top) * size.X + origin.X;
    if (terminal.vt) {
      AppendMove(out, left, row);
    } else {
      AppendPenMove(out, left, row);
      terminal.pen_x += right - left + 1;
    }
    int colours = -1;
    for (int column = left; column <= right; ++column) {
      const CHAR_INFO& cell = line[column - region->Left];
      if (terminal.vt && cell.Attributes != colours) {
        colours = cell.Attributes;
        AppendColours(out, cell.Attributes);
      }
      AppendGlyph(out, static_cast<unsigned char>(cell.Char.AsciiChar));
    }
  }
  if (!out.empty()) Drawing() += out;
  *region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
             static_cast<SHORT>(bottom)};
  return TRUE;
}

// Only what the display needs: the whole screen up one row, the new last row filled. The fill
// is drawn cell by cell: a terminal without back-colour erase would bring the row in blank in
// its own colours.
BOOL ScrollConsoleScreenBufferA(HANDLE handle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill) {
  if (TerminalOf(handle) == nullptr) return FALSE;
  if (scroll == nullptr || fill == nullptr || clip != nullptr || scroll->Left != 0 ||
      scroll->Top != 1 || scroll->Right != terminal.width - 1 ||
      scroll->Bottom != terminal.height - 1 || destination.X != 0 || destination.Y != 0) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!terminal.vt) {
    // The page is endless: only the terminal's cursor is one row nearer the top.
    if (terminal.pen_y > 0) --terminal.pen_y;
    return TRUE;
  }
  Text& out = Drawing();
  AppendMove(out, 0, terminal.height - 1);
  out += '\n';
  AppendMove(out, 0, terminal.height - 1);
  AppendColours(out, fill->Attributes);
  Text glyph;
  AppendGlyph(glyph, static_cast<unsigned char>(fill->Char.AsciiChar));
  for (int column = 0; column < terminal.width; ++column) out += glyph;
  return TRUE;
}

BOOL SetConsoleCursorPosition(HANDLE handle, COORD position) {
  if (TerminalOf(handle) == nullptr) return FALSE;
  if (position.X < 0 || position.Y < 0 || position.X >= terminal.width ||
      position.Y >= terminal.height) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  terminal.x = position.X;
  terminal.y = position.Y;
  // VT: the move itself is made once, when the drawing is written.
  Text& out = Drawing();
  if (!terminal.vt) AppendPenMove(out, terminal.x, terminal.y);
  return TRUE;
}

}  // namespace os
