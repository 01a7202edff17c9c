// Threads and events: the real calls. A new thread starts with the system's x87 control word, so
// the thread's own code loads the numeric mode first.
#include "platform/platform.h"
#include "platform_win32/numeric_reload.h"

namespace os {

HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* id) {
  return Reload(::CreateThread(static_cast<::LPSECURITY_ATTRIBUTES>(security), stack, start,
                               parameter, flags, id));
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initially_set,
                    LPCSTR name) {
  return Reload(::CreateEventA(static_cast<::LPSECURITY_ATTRIBUTES>(security), manual_reset,
                               initially_set, name));
}

BOOL SetEvent(HANDLE event) { return Reload(::SetEvent(event)); }

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
  return Reload(::WaitForSingleObject(object, milliseconds));
}

HANDLE GetCurrentProcess() { return Reload(::GetCurrentProcess()); }

BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR process_mask, PDWORD_PTR system_mask) {
  return Reload(::GetProcessAffinityMask(process, process_mask, system_mask));
}

}  // namespace os
