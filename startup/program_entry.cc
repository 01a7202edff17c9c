#include "startup/program_entry.h"

#include "base/exit_status.h"
#include "base/numeric_mode.h"
#include "console/command_line.h"
#include "console/console_setup.h"
#include "console/display.h"
#include "console/host_state.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "flow/main_flow.h"

namespace tavrix {

namespace {

// The main thread's run-time record; nothing in the tool reads it.
struct RunTimeRecord {
  DWORD last_failure;
};

DWORD tls_index = TLS_OUT_OF_INDEXES;

// The size of STARTUPINFOA in a 32-bit process, which the record's cb field announces. The tool's
// own record is its 32-bit layout on Windows and a wider stand-in elsewhere: the field says the
// same in both.
constexpr DWORD kStartupInfoSize = 68;

// Ends the process before the main flow ran: nothing written, nothing released.
[[noreturn]] void StartupFailure() {
  os::CoUninitialize();
  os::ExitProcess(kExitFatal);
}

// Releases what the start-up acquired and ends the process with the given status.
[[noreturn]] void ExitSequence(UINT status) {
  if (host_state.console_input_handle != nullptr) os::CloseHandle(host_state.console_input_handle);
  LPVOID record = os::TlsGetValue(tls_index);
  if (record != nullptr) {
    os::GlobalFree(record);
    os::TlsSetValue(tls_index, nullptr);
  }
  os::TlsFree(tls_index);
  os::CoUninitialize();
  os::ExitProcess(status);
}

}  // namespace

void WINAPI ProgramEntry() {
  os::CoInitialize(nullptr);
  SetUpConsole();

  STARTUPINFOA startup = {};
  startup.cb = kStartupInfoSize;
  startup.dwFlags = 0;
  os::GetStartupInfoA(&startup);
  ApplyStartupHandles(startup);
  FindCommandTail();

  tls_index = os::TlsAlloc();
  if (tls_index == TLS_OUT_OF_INDEXES) StartupFailure();
  LPVOID record = os::TlsGetValue(tls_index);
  if (record == nullptr) {
    record = os::GlobalAlloc(GPTR, sizeof(RunTimeRecord));
    if (record == nullptr) StartupFailure();
    os::TlsSetValue(tls_index, record);
  }

  ResetDisplayState();
  LoadNumericMode();

  UINT status = static_cast<UINT>(RunConverter());
  // A lost output or a failed read wins over the status of an invalid operand.
  if (StdoutLost() || StdinFailed()) status = kExitLostOutput;
  ExitSequence(status);
}

}  // namespace tavrix
