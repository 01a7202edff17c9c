// The platform operations on Windows: each one calls its Win32 namesake and then loads the
// numeric mode again, since a system library may have changed the x87 control word. This is the
// one place where that happens, so no call site in the tool has to.
//
// Only kernel32 (and the C run-time) are imported; ole32 and version.dll are loaded from the
// system folder by LoadSystemLibraries. The console modes that the tool changes are saved before
// the first change and put back on every way out of the process.
#include "platform_win32/system_libraries.h"

#include <cwchar>

#include "base/numeric_mode.h"
#include "platform/platform.h"

static_assert(sizeof(STARTUPINFOA) == 68, "the start-up record has the size Windows expects");
static_assert(sizeof(CHAR_INFO) == 4 && sizeof(VS_FIXEDFILEINFO) == 52, "Win32 record layouts");

namespace {

// Passes a system call's result through after the numeric mode is back in force.
template <typename Result>
Result Reload(Result result) {
  LoadNumericMode();
  return result;
}

// The functions of ole32 and version.dll that the tool calls; null while not loaded.
struct SystemLibraryFunctions {
  HRESULT(WINAPI* co_initialize)(LPVOID);
  void(WINAPI* co_uninitialize)();
  DWORD(WINAPI* get_file_version_info_size_a)(LPCSTR, LPDWORD);
  BOOL(WINAPI* get_file_version_info_a)(LPCSTR, DWORD, DWORD, LPVOID);
  DWORD(WINAPI* get_file_version_info_size_w)(LPCWSTR, LPDWORD);
  BOOL(WINAPI* get_file_version_info_w)(LPCWSTR, DWORD, DWORD, LPVOID);
  BOOL(WINAPI* ver_query_value_a)(LPCVOID, LPCSTR, LPVOID*, PUINT);
};

SystemLibraryFunctions system_library = {};

// Calls a function of ole32 or version.dll; where its DLL could not be loaded, fails with the
// given result as Windows does for a missing module.
template <typename Result, typename... Parameters, typename... Arguments>
Result CallLoaded(Result(WINAPI* function)(Parameters...), Result failure, Arguments... arguments) {
  if (function == nullptr) {
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return failure;
  }
  return Reload(function(arguments...));
}

// Sets a function pointer to the named export of a module, or to null.
template <typename Function>
void Find(HMODULE module, const char* name, Function* function) {
  FARPROC found = module == nullptr ? nullptr : ::GetProcAddress(module, name);
  // Through the generic function type, which converts to every other without a warning.
  *function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found));
}

// Loads a DLL by its full path in the system folder. With the search restricted, the DLLs that
// it loads in turn come from the system folder too; without, the altered search path starts
// their search in the system folder rather than beside Tavrix.exe.
HMODULE LoadFromSystemFolder(const wchar_t* name, bool search_restricted) {
  wchar_t path[MAX_PATH];
  UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
  std::size_t name_length = std::wcslen(name);
  if (length == 0 || length + 1 + name_length >= MAX_PATH) return nullptr;
  path[length] = L'\\';
  std::wmemcpy(path + length + 1, name, name_length + 1);
  return ::LoadLibraryExW(path, nullptr, search_restricted ? 0 : LOAD_WITH_ALTERED_SEARCH_PATH);
}

// The console modes as they were before the tool first changed them, one entry per handle (the
// tool changes two: the display handle's and the input handle's), with the mode the tool set.
// Written only during the console set-up, before the mode restorer is added as a control
// handler.
struct SavedMode {
  HANDLE handle;
  DWORD mode;
  DWORD set;
};
constexpr int kMostSavedModes = 4;
SavedMode saved_modes[kMostSavedModes];
int saved_mode_count = 0;
bool end_handler_added = false;

// Remembers the handle's console mode unless it is already remembered or is no console, and the
// mode about to be set.
void SaveModeOnce(HANDLE handle, DWORD set) {
  for (int i = 0; i < saved_mode_count; ++i) {
    if (saved_modes[i].handle == handle) {
      saved_modes[i].set = set;
      return;
    }
  }
  DWORD mode = 0;
  if (saved_mode_count < kMostSavedModes && ::GetConsoleMode(handle, &mode)) {
    saved_modes[saved_mode_count++] = {handle, mode, set};
  }
}

// Puts every saved console mode back where the console still holds the one the tool set:
// another program on the console (a second copy started meanwhile) may have set its own, or put
// the user's back, and a mode saved while the first had it changed is not the user's.
void RestoreConsoleModes() {
  for (int i = 0; i < saved_mode_count; ++i) {
    DWORD now = 0;
    if (::GetConsoleMode(saved_modes[i].handle, &now) && now == saved_modes[i].set) {
      ::SetConsoleMode(saved_modes[i].handle, saved_modes[i].mode);
    }
  }
}

// Called before the tool's own handler: when the console closes or the user logs off or the
// system shuts down, the process is about to end, so the modes go back first. The tool's handler
// still gives the answer.
BOOL WINAPI RestoreModesAtEnd(DWORD event) {
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    RestoreConsoleModes();
  }
  return FALSE;
}

}  // namespace

void LoadSystemLibraries() {
  // SetDefaultDllDirectories is missing from Windows 7 without its security update: looked up,
  // never imported, so that the program still starts there.
  BOOL(WINAPI * restrict_search)(DWORD) = nullptr;
  Find(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories", &restrict_search);
  bool search_restricted =
      restrict_search != nullptr && restrict_search(LOAD_LIBRARY_SEARCH_SYSTEM32) != 0;
  // Without it, at least the current folder leaves the search.
  if (!search_restricted) ::SetDllDirectoryW(L"");

  HMODULE ole32 = LoadFromSystemFolder(L"ole32.dll", search_restricted);
  Find(ole32, "CoInitialize", &system_library.co_initialize);
  Find(ole32, "CoUninitialize", &system_library.co_uninitialize);
  HMODULE version = LoadFromSystemFolder(L"version.dll", search_restricted);
  Find(version, "GetFileVersionInfoSizeA", &system_library.get_file_version_info_size_a);
  Find(version, "GetFileVersionInfoA", &system_library.get_file_version_info_a);
  Find(version, "GetFileVersionInfoSizeW", &system_library.get_file_version_info_size_w);
  Find(version, "GetFileVersionInfoW", &system_library.get_file_version_info_w);
  Find(version, "VerQueryValueA", &system_library.ver_query_value_a);
  LoadNumericMode();
}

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
  LoadNumericMode();
}

BOOL GetConsoleMode(HANDLE handle, DWORD* mode) { return Reload(::GetConsoleMode(handle, mode)); }

BOOL SetConsoleMode(HANDLE handle, DWORD mode) {
  SaveModeOnce(handle, mode);
  return Reload(::SetConsoleMode(handle, mode));
}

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

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, DWORD* read, LPVOID overlapped) {
  return Reload(::ReadFile(handle, buffer, count, read, static_cast<LPOVERLAPPED>(overlapped)));
}

BOOL WriteFile(HANDLE handle, LPCVOID bytes, DWORD count, DWORD* written, LPVOID overlapped) {
  return Reload(::WriteFile(handle, bytes, count, written, static_cast<LPOVERLAPPED>(overlapped)));
}

UINT SetErrorMode(UINT mode) { return Reload(::SetErrorMode(mode)); }

void SetLastError(DWORD code) {
  ::SetLastError(code);
  LoadNumericMode();
}

DWORD GetLastError() { return Reload(::GetLastError()); }

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  return Reload(::GetModuleFileNameW(module, buffer, size));
}

DWORD GetFileVersionInfoSizeW(LPCWSTR name, DWORD* handle) {
  return CallLoaded(system_library.get_file_version_info_size_w, DWORD{0}, name, handle);
}

BOOL GetFileVersionInfoW(LPCWSTR name, DWORD handle, DWORD size, LPVOID data) {
  return CallLoaded(system_library.get_file_version_info_w, FALSE, name, handle, size, data);
}

DWORD GetFileVersionInfoSizeA(LPCSTR name, DWORD* handle) {
  return CallLoaded(system_library.get_file_version_info_size_a, DWORD{0}, name, handle);
}

BOOL GetFileVersionInfoA(LPCSTR name, DWORD handle, DWORD size, LPVOID data) {
  return CallLoaded(system_library.get_file_version_info_a, FALSE, name, handle, size, data);
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length) {
  return CallLoaded(system_library.ver_query_value_a, FALSE, block, sub_block, buffer, length);
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  BOOL result = ::SetConsoleCtrlHandler(handler, add);
  // Handlers run last added first: added after the tool's own, the mode restorer sees every
  // event before the tool's handler answers it. By now the modes are saved.
  if (add && !end_handler_added)
    end_handler_added = ::SetConsoleCtrlHandler(RestoreModesAtEnd, TRUE);
  return Reload(result);
}

DWORD TlsAlloc() { return Reload(::TlsAlloc()); }

LPVOID TlsGetValue(DWORD index) { return Reload(::TlsGetValue(index)); }

BOOL TlsSetValue(DWORD index, LPVOID value) { return Reload(::TlsSetValue(index, value)); }

BOOL TlsFree(DWORD index) { return Reload(::TlsFree(index)); }

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) { return Reload(::GlobalAlloc(flags, bytes)); }

HGLOBAL GlobalFree(HGLOBAL memory) { return Reload(::GlobalFree(memory)); }

HRESULT CoInitialize(LPVOID reserved) {
  if (system_library.co_initialize == nullptr) return E_FAIL;
  return Reload(system_library.co_initialize(reserved));
}

void CoUninitialize() {
  if (system_library.co_uninitialize == nullptr) return;
  system_library.co_uninitialize();
  LoadNumericMode();
}

// Every way out of the process passes here: the normal end, the start-up failure and the fatal
// failures alike leave the console modes as the tool found them.
void ExitProcess(UINT status) {
  RestoreConsoleModes();
  ::ExitProcess(status);
}

}  // namespace os
