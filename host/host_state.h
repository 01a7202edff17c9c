// The process-wide records of the host: the handles and command tail chosen at start-up, and the
// display channel's colours and pending scroll.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// Where CommandArgument's last scan of the tail stopped: right after its counted-th argument.
// A later call for an argument beyond that one goes on from there instead of the tail's start.
struct ArgumentScan {
  const char* tail;      // the tail that the scan ran over; nullptr when there was none
  std::int32_t counted;  // arguments counted up to resume
  const char* resume;    // where the scan goes on
};

// Filled once by SetUpConsole, ApplyStartupHandles and FindCommandTail; only read afterwards,
// but for the argument scan, which is a cache of CommandArgument's work and changes no result.
struct HostState {
  HANDLE error_handle;
  HANDLE input_handle;
  HANDLE output_handle;
  HANDLE display_handle;        // the console screen buffer that DisplayLine writes to
  HANDLE console_input_handle;  // "CONIN$", closed by the exit sequence
  const char* command_tail;     // into the platform's command line, NUL-terminated
  ArgumentScan argument_scan;   // emptied by FindCommandTail
};

// The colours never change while the tool runs; the two flags do.
struct DisplayState {
  std::uint8_t foreground;
  std::uint8_t background;
  bool scroll_pending;
  bool console_missing;  // the last look at the display handle found no console
};

extern HostState host_state;
extern DisplayState display_state;

// The attribute of every cell the display channel writes: background * 16 + foreground.
WORD DisplayAttribute();
