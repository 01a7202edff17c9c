#include "console/stdin_channel.h"

#include <algorithm>
#include <atomic>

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
std::atomic<bool> failed = false;
UINT file_error_mode = 0;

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

bool OpenStdinFile(std::uint64_t* start, std::uint64_t* size) {
  if (!prepared) Prepare();
  if (console_input || failed) return false;
  const UINT previous = os::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  LARGE_INTEGER place = {};
  LARGE_INTEGER bytes = {};
  if (os::GetFileType(host_state.input_handle) != FILE_TYPE_DISK ||
      !os::SetFilePointerEx(host_state.input_handle, LARGE_INTEGER{}, &place, FILE_CURRENT) ||
      !os::GetFileSizeEx(host_state.input_handle, &bytes) || place.QuadPart < 0 ||
      bytes.QuadPart < place.QuadPart) {
    os::SetErrorMode(previous);
    return false;
  }
  file_error_mode = previous;
  *start = static_cast<std::uint64_t>(place.QuadPart);
  *size = static_cast<std::uint64_t>(bytes.QuadPart - place.QuadPart);
  return true;
}

std::size_t StdinReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (failed) return 0;
  OVERLAPPED place = {};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const BOOL read = os::ReadFile(host_state.input_handle, buffer,
                                 static_cast<DWORD>(std::min(size, kLargestRead)), &got, &place);
  if (!read) {
    failed = true;
    return 0;
  }
  return std::min<std::size_t>(got, size);
}

void CloseStdinFile(std::uint64_t end) {
  LARGE_INTEGER place = {};
  place.QuadPart = static_cast<LONGLONG>(end);
  os::SetFilePointerEx(host_state.input_handle, place, nullptr, FILE_BEGIN);
  os::SetErrorMode(file_error_mode);
}

bool StdinFailed() { return failed; }

void ResetStdin() {
  prepared = console_input = false;
  failed = false;
}

}  // namespace tavrix
