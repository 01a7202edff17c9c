#include "platform_posix/terminal.h"

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "platform_posix/cursor_query.h"
#include "platform_posix/descriptors.h"
#include "platform_posix/terminal_lock.h"

namespace {

posix::Terminal terminal = {};
// The drawing held back until FlushDisplay writes it in one go.
tavrix::Text drawing;

// The terminal device behind a descriptor.
bool DeviceOf(int fd, dev_t* device) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  *device = status.st_rdev;
  return true;
}

// Sets up the terminal record for a terminal met for the first time.
void SetUp(int fd, dev_t device, tcflag_t output_flags) {
  terminal = posix::Terminal{};
  terminal.known = true;
  terminal.fd = fd;
  terminal.device = device;
  terminal.lf_returns = (output_flags & OPOST) != 0 && (output_flags & ONLCR) != 0;
  posix::CursorAnswer answer = {};
  // A cursor reported outside the screen as the kernel gives its size (a serial or virtual
  // machine console of another size) cannot be drawn at: plain lines.
  terminal.vt = posix::CanAsk(fd) && posix::AskCursor(fd, &answer) &&
                answer.column < answer.width && answer.row < answer.height;
  if (!terminal.vt) {
    terminal.width = terminal.height = posix::kEndless;
    return;
  }
  terminal.width = answer.width;
  terminal.height = answer.height;
  terminal.x = answer.column;
  terminal.y = answer.row;
  // A cursor in the last column is taken for a wrap that earlier output left deferred: the
  // text starts on the next row, as on a console, rather than over that output's last cell.
  if (terminal.width > 1 && terminal.x == terminal.width - 1) {
    posix::Drawing() += posix::LineFeed();
    terminal.x = 0;
    terminal.y = std::min(terminal.y + 1, terminal.height - 1);
  }
}

// Writes the drawing held back, if any.
void WriteDrawing() {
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
    posix::WriteAll(terminal.fd, drawing.data(), drawing.size(), end,
                    static_cast<std::size_t>(std::max(length, 0)));
    drawing.clear();
  }
  // The keys typed during the query's wait echo behind the drawing.
  posix::FinishCursorQuery();
}

// True when the run is in the foreground of the terminal: only then does it take turns on it.
bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

}  // namespace

namespace posix {

Terminal* TerminalOf(HANDLE handle) {
  int fd = FdOf(handle);
  if (terminal.known && fd == terminal.fd) return &terminal;
  tcflag_t output_flags = 0;
  dev_t device;
  if (fd < 0 || !IsTerminal(fd, &output_flags) || !DeviceOf(fd, &device)) {
    os::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (terminal.known && terminal.device == device) {
    terminal.fd = fd;
  } else {
    FlushDisplay();
    SetUp(fd, device, output_flags);
  }
  return &terminal;
}

tavrix::Text& Drawing() {
  if (drawing.empty() && terminal.vt) {
    TakeTurn(terminal.fd);
    drawing +=
        "\x1b"
        "7";
  } else if (drawing.empty() && InForeground(terminal.fd)) {
    // Plain lines take turns too, so that another run's number never lands inside them.
    TakeTurn(terminal.fd);
  }
  return drawing;
}

const char* LineFeed() { return terminal.lf_returns ? "\n" : "\r\n"; }

void FlushDisplay() {
  WriteDrawing();
  ReleaseTurn();
}

void BeforeWrite(int fd) {
  WriteDrawing();
  if (IsTerminal(fd) && InForeground(fd)) {
    TakeTurn(fd);
  } else {
    ReleaseTurn();
  }
}

void EndTerminal() { FlushDisplay(); }

}  // namespace posix
