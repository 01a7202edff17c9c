// The platform operations on Windows: each one calls its Win32 namesake and then loads the
// numeric mode again, since a system library may have changed the x87 control word. This is the
// one place where that happens, so no call site in the tool has to. The operations of ole32 and
// version.dll are in system_libraries.cc, those that change the console modes in
// console_modes.cc.
#include "platform/platform.h"
#include "base/numeric_mode.h"
#include "platform_win32/numeric_reload.h"

static_assert(sizeof(STARTUPINFOA) == 68, "the start-up record has the size Windows expects");
static_assert(sizeof(CHAR_INFO) == 4 && sizeof(VS_FIXEDFILEINFO) == 52, "Win32 record layouts");

namespace os {

LPSTR GetCommandLineA() { return Reload(::GetCommandLineA()); }

HANDLE GetStdHandle(DWORD which) { return Reload(::GetStdHandle(which)); }

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPVOID security, DWORD disposition,
                   DWORD flags, HANDLE template_file) {
  return Reload(::CreateFileA(name, access, share, static_cast<LPSECURITY_ATTRIBUTES>(security),
                              disposition, flags, template_file));
}

BOOL CloseHandle(HANDLE handle) { return Reload(::CloseHandle(handle)); }

void GetStartupInfoA(STARTUPINFOA* info) {
  ::GetStartupInfoA(info);
  tavrix::LoadNumericMode();
}

BOOL GetConsoleMode(HANDLE handle, DWORD* mode) { return Reload(::GetConsoleMode(handle, mode)); }

BOOL GetConsoleCursorInfo(HANDLE handle, CONSOLE_CURSOR_INFO* info) {
  return Reload(::GetConsoleCursorInfo(handle, info));
}

BOOL SetConsoleCursorInfo(HANDLE handle, const CONSOLE_CURSOR_INFO* info) {
  return Reload(::SetConsoleCursorInfo(handle, info));
}

BOOL GetConsoleScreenBufferInfo(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info) {
  return Reload(::GetConsoleScreenBufferInfo(handle, info));
}

BOOL WriteConsoleOutputA(HANDLE handle, const CHAR_INFO* cells, COORD size, COORD origin,
                         SMALL_RECT* region) {
  return Reload(::WriteConsoleOutputA(handle, cells, size, origin, region));
}

BOOL ScrollConsoleScreenBufferA(HANDLE handle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill) {
  return Reload(::ScrollConsoleScreenBufferA(handle, scroll, clip, destination, fill));
}

BOOL SetConsoleCursorPosition(HANDLE handle, COORD position) {
  return Reload(::SetConsoleCursorPosition(handle, position));
}

// A read at an offset past a file's end fails with ERROR_HANDLE_EOF: the end, as a plain read's.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, DWORD* read, LPVOID overlapped) {
  const BOOL done = ::ReadFile(handle, buffer, count, read, static_cast<LPOVERLAPPED>(overlapped));
  if (!done && overlapped != nullptr && ::GetLastError() == ERROR_HANDLE_EOF) {
    if (read != nullptr) *read = 0;
    ::SetLastError(ERROR_SUCCESS);
    return Reload(TRUE);
  }
  return Reload(done);
}

BOOL WriteFile(HANDLE handle, LPCVOID bytes, DWORD count, DWORD* written, LPVOID overlapped) {
  return Reload(::WriteFile(handle, bytes, count, written, static_cast<LPOVERLAPPED>(overlapped)));
}

UINT SetErrorMode(UINT mode) { return Reload(::SetErrorMode(mode)); }

void SetLastError(DWORD code) {
  ::SetLastError(code);
  tavrix::LoadNumericMode();
}

DWORD GetLastError() { return Reload(::GetLastError()); }

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  return Reload(::GetModuleFileNameW(module, buffer, size));
}

DWORD TlsAlloc() { return Reload(::TlsAlloc()); }

LPVOID TlsGetValue(DWORD index) { return Reload(::TlsGetValue(index)); }

BOOL TlsSetValue(DWORD index, LPVOID value) { return Reload(::TlsSetValue(index, value)); }

BOOL TlsFree(DWORD index) { return Reload(::TlsFree(index)); }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return Reload(::GlobalAlloc(flags, bytes)); }

HGLOBAL GlobalFree(HGLOBAL memory) { return Reload(::GlobalFree(memory)); }

}  // namespace os
