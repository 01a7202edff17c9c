#include "console/stdin_channel.h"

#include <algorithm>

#include "console/control_handler.h"
#include "console/host_state.h"
#include "console/quiet_call.h"
#include "platform/platform.h"

namespace tavrix {

namespace {

// A console's usual line mode: the console edits and echoes a line, Ctrl+C is a signal.
constexpr DWORD kLineInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr std::size_t kLargestRead = 1u << 30;
// A console line that begins with Ctrl+Z ends the input, as Windows reads a console.
constexpr char kConsoleEnd = '\x1A';

bool prepared = false;
bool console_input = false;
bool failed = false;

// The start-up turned every input flag off; a person typing the list needs them back. A list
// can run for hours: the interrupt keys, which the start-up claimed for a run of milliseconds,
// end it again (what was converted is written by then, and the console is put back).
void Prepare() {
  prepared = true;
  DWORD mode = 0;
  console_input = os::GetConsoleMode(host_state.input_handle, &mode) != 0;
  if (console_input) os::SetConsoleMode(host_state.input_handle, kLineInputMode);
  os::SetConsoleCtrlHandler(ControlHandler, FALSE);
}

}  // namespace

std::size_t StdinRead(char* buffer, std::size_t size) {
  if (!prepared) Prepare();
  if (failed) return 0;
  const DWORD count = static_cast<DWORD>(std::min(size, kLargestRead));
  for (;;) {
    DWORD got = 0;
    BOOL read = FALSE;
    DWORD error = CallQuietly(
        [&] { read = os::ReadFile(host_state.input_handle, buffer, count, &got, nullptr); });
    if (read && got > 0) {
      if (console_input && buffer[0] == kConsoleEnd) return 0;
      return std::min<std::size_t>(got, count);
    }
    if (console_input && error == ERROR_OPERATION_ABORTED) continue;
    if (read || error == ERROR_BROKEN_PIPE) return 0;
    failed = true;
    return 0;
  }
}

bool StdinFailed() { return failed; }

void ResetStdin() { prepared = console_input = failed = false; }

}  // namespace tavrix
