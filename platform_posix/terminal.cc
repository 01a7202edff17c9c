#include "platform_posix/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform_posix/descriptors.h"

namespace {

// A VT drawing begins with XTPUSHSGR, ahead of its colours, and ends with the terminal's default
// renditions, then XTPOPSGR: where the terminal keeps a stack of renditions (xterm) the user's own
// come back, elsewhere (tmux, GNU screen, which ignore both) the defaults, as after ls --color.
constexpr char kBeginDrawing[] = "\x1b[#{";
constexpr char kEndDrawing[] = "\x1b[0m\x1b[#}";

posix::Terminal terminal = {};
// The drawing held back until FlushDisplay writes it in one go.
tavrix::Text drawing;

// True when TERM names a terminal that takes VT sequences: set, and not "dumb".
bool TermTakesSequences() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// True when the run is in the foreground of the terminal (its controlling one): a background
// job's colours could land inside the foreground program's output, so it draws plain lines.
bool InForeground(int fd) { return tcgetpgrp(fd) == getpgrp(); }

// Sets up the terminal record for the descriptor that the display draws through.
void SetUp(int fd, tcflag_t output_flags) {
  terminal = posix::Terminal{};
  terminal.known = true;
  terminal.fd = fd;
  terminal.vt = TermTakesSequences() && InForeground(fd);
  terminal.lf_returns = (output_flags & OPOST) != 0 && (output_flags & ONLCR) != 0;
  terminal.colours = -1;
}

}  // namespace

namespace posix {

Terminal* TerminalOf(HANDLE handle) {
  int fd = FdOf(handle);
  if (terminal.known && fd == terminal.fd) return &terminal;
  tcflag_t output_flags = 0;
  if (fd < 0 || !IsTerminal(fd, &output_flags)) {
    os::SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // Another descriptor: the drawing held back for the one before goes out first.
  FlushDisplay();
  SetUp(fd, output_flags);
  return &terminal;
}

void AddToDrawing(Terminal& record, const tavrix::Text& bytes) {
  if (bytes.empty()) return;
  if (drawing.empty() && record.vt) drawing += kBeginDrawing;
  drawing += bytes;
}

void FlushDisplay() { WriteWithDrawing(-1, nullptr, 0); }

Together WriteWithDrawing(int fd, const char* bytes, std::size_t count) {
  if (drawing.empty()) return Together::kNot;
  if (terminal.vt) drawing += kEndDrawing;
  bool with_bytes = fd == terminal.fd && count > 0;
  bool sent = WriteAll(terminal.fd, drawing.data(), drawing.size(), with_bytes ? bytes : nullptr,
                       with_bytes ? count : 0);
  drawing.clear();
  terminal.colours = -1;
  if (!with_bytes) return Together::kNot;
  return sent ? Together::kSent : Together::kFailed;
}

}  // namespace posix
