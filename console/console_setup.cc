/*
 * Fills the handle fields of host_state and sets the console's starting modes. SetUpConsole asks
 * the system for the standard handles and derives the display handle from them;
 * ApplyStartupHandles can replace the three standard ones without choosing the display again.
 */
#include "console/console_setup.h"

#include "console/control_handler.h"
#include "console/host_state.h"

namespace tavrix {

namespace {

constexpr DWORD kDisplayMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
constexpr DWORD kInputMode = 0;
constexpr DWORD kCursorSize = 10;

// True when the handle reports a cursor shape of nonzero size.
bool CursorShown(HANDLE handle) {
  CONSOLE_CURSOR_INFO info = {};
  // A handle that is not a console makes the call fail, which counts as no cursor.
  return os::GetConsoleCursorInfo(handle, &info) != 0 && info.dwSize != 0;
}

}  // namespace

void SetUpConsole() {
  host_state.error_handle = os::GetStdHandle(STD_ERROR_HANDLE);
  host_state.display_handle = host_state.error_handle;
  host_state.input_handle = os::GetStdHandle(STD_INPUT_HANDLE);
  host_state.output_handle = os::GetStdHandle(STD_OUTPUT_HANDLE);
  host_state.console_input_handle =
      os::CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);

  // Standard output on a console takes the display; otherwise standard error does.
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, so its result is the test and the mode
  // itself goes unused.
  if (os::GetConsoleMode(host_state.output_handle, &mode)) {
    host_state.display_handle = host_state.output_handle;
  }
  os::SetConsoleMode(host_state.display_handle, kDisplayMode);
  // With no flag set, input arrives unedited and unechoed, and Ctrl+C comes as a byte.
  os::SetConsoleMode(host_state.input_handle, kInputMode);

  os::SetConsoleCtrlHandler(ControlHandler, TRUE);

  // One visible cursor is enough; this return skips only the cursor step, so other set-up belongs
  // above it.
  if (CursorShown(host_state.display_handle) || CursorShown(host_state.output_handle)) return;
  CONSOLE_CURSOR_INFO visible = {kCursorSize, TRUE};
  os::SetConsoleCursorInfo(host_state.display_handle, &visible);
}

void ApplyStartupHandles(const STARTUPINFOA& startup) {
  if ((startup.dwFlags & STARTF_USESTDHANDLES) == 0) return;
  host_state.error_handle = startup.hStdError;
  host_state.input_handle = startup.hStdInput;
  host_state.output_handle = startup.hStdOutput;
}

}  // namespace tavrix
