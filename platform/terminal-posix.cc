// The console screen buffer on a POSIX terminal. The buffer is the terminal's screen; the cursor
// is asked for once (ESC [ 6 n) and then followed by the layer itself. Cells are drawn with VT
// sequences, one write per operation, each byte as its code page 437 glyph in UTF-8. A terminal
// that cannot be asked (TERM dumb or unset, not the controlling terminal, no answer in time) gets
// plain lines instead: an endless buffer whose cursor only ever moves forward.
#include "platform/terminal-posix.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/fd-posix.h"

namespace {

// Plain lines: a buffer so wide and so high that no text reaches its edge.
constexpr int kEndless = 32767;
// How long the terminal has to answer the cursor query.
constexpr int kReportWaitMs = 200;

struct Terminal {
  bool known;       // the terminal below has been set up
  dev_t device;     // the terminal device the display draws on
  bool vt;          // it answered the cursor query: cells are placed with VT sequences
  bool lf_returns;  // it turns LF into CR LF (onlcr): a line feed also returns the cursor
  int width;
  int height;
  int x;  // the cursor
  int y;
  int pen_x;  // plain lines only: where the terminal's own cursor stands
  int pen_y;
};

Terminal terminal = {};
int console_input_fd = -1;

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

// Writes all the bytes, retrying after a signal or a partial write.
bool WriteAll(int fd, const Text& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      os::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    done += static_cast<std::size_t>(wrote);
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
// controlling terminal that the console input reads, and the tool runs in its foreground (a
// background process changing its modes would be stopped).
bool CanAsk(int fd) {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return false;
  if (console_input_fd < 0) return false;
  if (tcgetsid(fd) != getsid(0) || tcgetpgrp(fd) != getpgrp()) return false;
  int width, height;
  return WindowSize(fd, &width, &height);
}

long MillisecondsSince(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// Reads a cursor-position report (ESC [ row ; column R) from the console input within the wait;
// bytes before it are dropped, none after it is read.
bool ReadReport(int* column, int* row) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  enum { kIdle, kEscape, kRow, kColumn } state = kIdle;
  long numbers[2] = {0, 0};
  for (;;) {
    long left = kReportWaitMs - MillisecondsSince(start);
    if (left <= 0) return false;
    pollfd wait = {console_input_fd, POLLIN, 0};
    int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    unsigned char byte;
    ssize_t got = read(console_input_fd, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return false;

    if (byte == 0x1B) {
      state = kEscape;
    } else if (state == kEscape && byte == '[') {
      state = kRow;
      numbers[0] = numbers[1] = 0;
    } else if ((state == kRow || state == kColumn) && byte >= '0' && byte <= '9') {
      long& number = numbers[state == kColumn];
      number = std::min(number * 10 + (byte - '0'), 100000L);
    } else if (state == kRow && byte == ';') {
      state = kColumn;
    } else if (state == kColumn && byte == 'R' && numbers[0] > 0 && numbers[1] > 0) {
      *row = static_cast<int>(numbers[0] - 1);
      *column = static_cast<int>(numbers[1] - 1);
      return true;
    } else {
      state = kIdle;
    }
  }
}

// True when keys typed ahead wait in the console input: the query would swallow them.
bool InputPending() {
  int pending = 0;
  return ioctl(console_input_fd, FIONREAD, &pending) != 0 || pending > 0;
}

// Asks the terminal where its cursor is, with the console input in non-canonical no-echo mode
// just for the query; its modes are restored right after. Signals that would end or stop the
// process are held back meanwhile, so that none can leave the user's terminal without echo.
bool AskCursor(int fd, int* column, int* row) {
  if (InputPending()) return false;
  termios saved;
  if (tcgetattr(console_input_fd, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;

  sigset_t held, previous;
  sigemptyset(&held);
  for (int signal : {SIGTERM, SIGHUP, SIGALRM, SIGUSR1, SIGUSR2, SIGTSTP, SIGTTIN, SIGTTOU}) {
    sigaddset(&held, signal);
  }
  sigprocmask(SIG_BLOCK, &held, &previous);
  bool answered = false;
  if (tcsetattr(console_input_fd, TCSANOW, &quiet) == 0) {
    answered = WriteAll(fd, "\x1b[6n") && ReadReport(column, row);
    while (tcsetattr(console_input_fd, TCSANOW, &saved) != 0 && errno == EINTR) {
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return answered;
}

// What takes the terminal's cursor to column 0 of the next row, scrolling on the last one.
const char* LineFeed() { return terminal.lf_returns ? "\n" : "\r\n"; }

// Sets up the terminal record for a terminal met for the first time.
void SetUp(int fd, dev_t device) {
  terminal = Terminal{};
  terminal.known = true;
  terminal.device = device;
  termios modes;
  terminal.lf_returns =
      tcgetattr(fd, &modes) == 0 && (modes.c_oflag & OPOST) != 0 && (modes.c_oflag & ONLCR) != 0;
  int column = 0, row = 0;
  terminal.vt = CanAsk(fd) && AskCursor(fd, &column, &row) &&
                WindowSize(fd, &terminal.width, &terminal.height);
  if (terminal.vt) {
    terminal.x = std::min(column, terminal.width - 1);
    terminal.y = std::min(row, terminal.height - 1);
    // The last column is where earlier output that filled its row leaves the cursor, its wrap
    // deferred: take the wrap now, as a console would have, rather than draw over that output.
    if (terminal.width > 1 && terminal.x == terminal.width - 1 && WriteAll(fd, LineFeed())) {
      terminal.x = 0;
      terminal.y = std::min(terminal.y + 1, terminal.height - 1);
    }
  } else {
    terminal.width = terminal.height = kEndless;
  }
}

// The terminal record for a display handle, set up on first use and with the size read afresh;
// null (last error set) when the handle is not a terminal.
Terminal* TerminalOf(HANDLE handle) {
  int fd = posix::FdOf(handle);
  dev_t device;
  if (fd < 0 || !isatty(fd) || !DeviceOf(fd, &device)) {
    os::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!terminal.known || terminal.device != device) SetUp(fd, device);
  if (terminal.vt && WindowSize(fd, &terminal.width, &terminal.height)) {
    terminal.x = std::min(terminal.x, terminal.width);
    terminal.y = std::min(terminal.y, terminal.height - 1);
  }
  return &terminal;
}

// The cursor as the console reports it: a deferred wrap still stands on the row's last cell.
int CursorColumn() { return std::min(terminal.x, terminal.width - 1); }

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

// VT: back to the terminal's own colours, the cursor where the layer has it.
void AppendRestore(Text& out) {
  out += "\x1b[0m";
  AppendMove(out, CursorColumn(), terminal.y);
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

void UseConsoleInput(int fd) { console_input_fd = fd; }

void ForgetDescriptor(int fd) {
  if (fd == console_input_fd) console_input_fd = -1;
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
  info->dwCursorPosition = {static_cast<SHORT>(CursorColumn()), static_cast<SHORT>(terminal.y)};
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
  if (terminal.vt && !out.empty()) AppendRestore(out);
  *region = {static_cast<SHORT>(left), static_cast<SHORT>(top), static_cast<SHORT>(right),
             static_cast<SHORT>(bottom)};
  return WriteAll(posix::FdOf(handle), out) ? TRUE : FALSE;
}

// Only what the display needs: the whole screen up one row, the new last row filled.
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
  Text out;
  AppendMove(out, 0, terminal.height - 1);
  AppendColours(out, fill->Attributes);
  out += '\n';
  if (fill->Char.AsciiChar == ' ') {
    out += "\x1b[2K";
  } else {
    for (int column = 0; column < terminal.width; ++column) {
      AppendGlyph(out, static_cast<unsigned char>(fill->Char.AsciiChar));
    }
  }
  AppendRestore(out);
  return WriteAll(posix::FdOf(handle), out) ? TRUE : FALSE;
}

BOOL SetConsoleCursorPosition(HANDLE handle, COORD position) {
  if (TerminalOf(handle) == nullptr) return FALSE;
  if (position.X < 0 || position.Y < 0 || position.X >= terminal.width ||
      position.Y >= terminal.height) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  terminal.x = position.X;
  terminal.y = position.Y;
  Text out;
  if (terminal.vt) {
    AppendMove(out, terminal.x, terminal.y);
  } else {
    AppendPenMove(out, terminal.x, terminal.y);
  }
  return WriteAll(posix::FdOf(handle), out) ? TRUE : FALSE;
}

}  // namespace os
