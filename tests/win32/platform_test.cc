// The Win32 provider under wine: after every os:: call the x87 control word holds the numeric
// mode again, whatever it held before, and the calls still pass their results through.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "base/numeric_mode.h"
#include "platform/platform.h"
#include "platform_win32/system_libraries.h"

namespace {

int failures = 0;

// The control word as the unit reports it with the numeric mode loaded (the x87 shows reserved
// bit 6 as set, so this reads 0x137F for the 0x133F loaded).
std::uint16_t numeric_mode_word = 0;

// Loads a control word that differs from the numeric mode in precision and rounding.
void SpoilControlWord() {
  std::uint16_t word = 0x0C7F;  // 24-bit precision, round toward zero
  __asm__ volatile("fldcw %0" : : "m"(word));
}

void Expect(const char* what, bool ok) {
  if (!ok) ++failures;
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
}

// Runs one call with a spoiled control word and checks that the numeric mode is back after it.
template <typename Call>
void AfterCall(const char* name, Call call) {
  SpoilControlWord();
  call();
  std::uint16_t word = tavrix::CurrentControlWord();
  if (word != numeric_mode_word) {
    ++failures;
    std::printf("FAIL %s leaves the control word at 0x%04X\n", name, word);
  }
}

BOOL WINAPI IgnoreEvent(DWORD) { return FALSE; }

}  // namespace

int main() {
  // Before it, the COM and version operations fail as with a DLL that cannot be loaded.
  Expect("CoInitialize fails before the system libraries are loaded",
         os::CoInitialize(nullptr) < 0);
  LoadSystemLibraries();
  tavrix::LoadNumericMode();
  numeric_mode_word = tavrix::CurrentControlWord();
  Expect("the numeric mode reads back as 0x133F with the reserved bit 6",
         (numeric_mode_word & ~0x40) == tavrix::kNumericModeControlWord);

  HANDLE none = nullptr;
  CHAR_INFO cell = {};
  SMALL_RECT region = {0, 0, 0, 0};
  DWORD word = 0;

  AfterCall("GetCommandLineA", [] { os::GetCommandLineA(); });
  AfterCall("GetStdHandle", [] { os::GetStdHandle(STD_OUTPUT_HANDLE); });
  HANDLE console_input = nullptr;
  AfterCall("CreateFileA", [&] {
    console_input = os::CreateFileA("CONIN$", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    0, nullptr);
  });
  AfterCall("CloseHandle", [&] { os::CloseHandle(console_input); });
  AfterCall("GetStartupInfoA", [] {
    STARTUPINFOA startup = {};
    startup.cb = 68;
    os::GetStartupInfoA(&startup);
  });
  AfterCall("GetConsoleMode", [&] { os::GetConsoleMode(none, &word); });
  AfterCall("SetConsoleMode", [&] { os::SetConsoleMode(none, 3); });
  AfterCall("GetConsoleCursorInfo", [&] {
    CONSOLE_CURSOR_INFO info = {};
    os::GetConsoleCursorInfo(none, &info);
  });
  AfterCall("SetConsoleCursorInfo", [&] {
    CONSOLE_CURSOR_INFO info = {10, TRUE};
    os::SetConsoleCursorInfo(none, &info);
  });
  AfterCall("GetConsoleScreenBufferInfo", [&] {
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    os::GetConsoleScreenBufferInfo(none, &info);
  });
  AfterCall("WriteConsoleOutputA", [&] {
    const COORD size{1, 1};
    os::WriteConsoleOutputA(none, &cell, size, COORD{0, 0}, &region);
  });
  AfterCall("ScrollConsoleScreenBufferA", [&] {
    const COORD destination{0, 0};
    os::ScrollConsoleScreenBufferA(none, &region, nullptr, destination, &cell);
  });
  AfterCall("SetConsoleCursorPosition", [&] { os::SetConsoleCursorPosition(none, COORD{0, 0}); });
  AfterCall("WriteFile", [&] { os::WriteFile(none, "x", 1, &word, nullptr); });
  UINT previous_mode = 0;
  AfterCall("SetErrorMode", [&] { previous_mode = os::SetErrorMode(0x8001); });
  os::SetErrorMode(previous_mode);
  AfterCall("SetLastError", [] { os::SetLastError(1234); });
  DWORD last_error = 0;
  AfterCall("GetLastError", [&] { last_error = os::GetLastError(); });
  Expect("the last-error value survives the reloads", last_error == 1234);

  wchar_t path[MAX_PATH + 1] = {};
  DWORD path_length = 0;
  AfterCall("GetModuleFileNameW",
            [&] { path_length = os::GetModuleFileNameW(nullptr, path, MAX_PATH); });
  Expect("GetModuleFileNameW gives this program's path",
         path_length > 4 && std::wcsstr(path, L".exe") != nullptr);
  DWORD handle = 0;
  AfterCall("GetFileVersionInfoSizeW", [&] { os::GetFileVersionInfoSizeW(path, &handle); });
  AfterCall("GetFileVersionInfoW", [&] {
    char record[16] = {};
    os::GetFileVersionInfoW(path, handle, sizeof record, record);
  });
  // The version DLL itself, whose record names its file version: the calls reach it.
  wchar_t system_folder[MAX_PATH] = {};
  UINT folder_length = GetSystemDirectoryW(system_folder, MAX_PATH);
  std::wstring version_dll = std::wstring(system_folder, folder_length) + L"\\version.dll";
  Expect("the version DLL was loaded: its own record is found",
         os::GetFileVersionInfoSizeW(version_dll.c_str(), &handle) > 0);
  char ansi_version_dll[MAX_PATH + 16] = {};
  GetSystemDirectoryA(ansi_version_dll, MAX_PATH);
  std::strcat(ansi_version_dll, "\\version.dll");
  AfterCall("GetFileVersionInfoSizeA",
            [&] { os::GetFileVersionInfoSizeA(ansi_version_dll, &handle); });
  AfterCall("GetFileVersionInfoA", [&] {
    char record[16] = {};
    os::GetFileVersionInfoA(ansi_version_dll, handle, sizeof record, record);
  });
  AfterCall("VerQueryValueA", [&] {
    char record[16] = {};
    LPVOID fixed = nullptr;
    UINT length = 52;
    os::VerQueryValueA(record, "\\", &fixed, &length);
  });

  AfterCall("SetConsoleCtrlHandler", [] { os::SetConsoleCtrlHandler(IgnoreEvent, TRUE); });
  os::SetConsoleCtrlHandler(IgnoreEvent, FALSE);
  DWORD index = TLS_OUT_OF_INDEXES;
  AfterCall("TlsAlloc", [&] { index = os::TlsAlloc(); });
  Expect("TlsAlloc gives an index", index != TLS_OUT_OF_INDEXES);
  HGLOBAL block = nullptr;
  AfterCall("GlobalAlloc", [&] { block = os::GlobalAlloc(GPTR, 16); });
  Expect("GlobalAlloc gives zero-filled memory",
         block != nullptr && static_cast<const char*>(block)[15] == 0);
  AfterCall("TlsSetValue", [&] { os::TlsSetValue(index, block); });
  LPVOID slot = nullptr;
  AfterCall("TlsGetValue", [&] { slot = os::TlsGetValue(index); });
  Expect("the slot holds what was stored", slot == block);
  AfterCall("GlobalFree", [&] { os::GlobalFree(block); });
  AfterCall("TlsFree", [&] { os::TlsFree(index); });
  AfterCall("CoInitialize", [] { os::CoInitialize(nullptr); });
  AfterCall("CoUninitialize", [] { os::CoUninitialize(); });

  std::printf("%s\n", failures == 0 ? "ok   every call leaves the numeric mode in force"
                                    : "FAIL some calls leave another control word");
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}
