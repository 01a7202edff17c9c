// The system libraries of Tavrix.exe: only kernel32 (and the C run-time) are imported; ole32 and
// version.dll are loaded from the system folder by LoadSystemLibraries, after the DLL search is
// restricted to it, and their functions are called through pointers.
#include <cwchar>

#include "base/numeric_mode.h"
#include "platform/platform.h"
#include "platform_win32/numeric_reload.h"
#include "platform_win32/system_libraries.h"

namespace {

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
  tavrix::LoadNumericMode();
}

namespace os {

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

HRESULT CoInitialize(LPVOID reserved) {
  if (system_library.co_initialize == nullptr) return E_FAIL;
  return Reload(system_library.co_initialize(reserved));
}

void CoUninitialize() {
  if (system_library.co_uninitialize == nullptr) return;
  system_library.co_uninitialize();
  tavrix::LoadNumericMode();
}

}  // namespace os
