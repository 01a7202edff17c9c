#include "host/program_entry.h"

#include "converter/main_flow.h"
#include "host/command_line.h"
#include "host/console_setup.h"
#include "host/display.h"
#include "host/host_state.h"
#include "platform/numeric_mode.h"
#include "host/stdout_channel.h"

namespace {

// The main thread's run-time record; nothing in the tool reads it.
struct RunTimeRecord {
  DWORD last_failure;
};

constexpr UINT kStartupFailureStatus = 255;
constexpr UINT kFatalStatus = 255;
constexpr UINT kLostOutputStatus = 1;

DWORD tls_index = TLS_OUT_OF_INDEXES;

// Ends the process before the main flow ran: nothing written, nothing released.
[[noreturn]] void StartupFailure() {
  os::CoUninitialize();
  os::ExitProcess(kStartupFailureStatus);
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

void FatalFailure() { os::ExitProcess(kFatalStatus); }

void WINAPI ProgramEntry() {
  os::CoInitialize(nullptr);
  SetUpConsole();

  STARTUPINFOA startup = {};
  startup.cb = 68;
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
  if (status == 0 && StdoutLost()) status = kLostOutputStatus;
  ExitSequence(status);
}
