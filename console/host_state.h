// The process-wide records of the console channels: the handles and command tail chosen at
// start-up, and the display channel's colours and pending scroll.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace tavrix {

// Filled once by SetUpConsole, ApplyStartupHandles and FindCommandTail; only read afterwards.
struct HostState {
  HANDLE error_handle;
  HANDLE input_handle;
  HANDLE output_handle;
  HANDLE display_handle;        // the console screen buffer that DisplayLine writes to
  HANDLE console_input_handle;  // "CONIN$", closed by the exit sequence
  const char* command_tail;     // into the platform's command line, NUL-terminated
};

// The colours never change while the tool runs; the scroll-pending flag does.
struct DisplayState {
  std::uint8_t foreground;
  std::uint8_t background;
  bool scroll_pending;
};

// Light grey on black, no scroll pending: the display state at process start.
inline constexpr DisplayState kInitialDisplayState = {7, 0, false};

extern HostState host_state;
extern DisplayState display_state;

// The attribute of every cell the display channel writes: background * 16 + foreground.
WORD DisplayAttribute();

}  // namespace tavrix
