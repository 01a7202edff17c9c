// The console and process operations that the tool needs from its platform, under their
// Windows names. On Windows these are thin wrappers over the real API; elsewhere one of our
// own providers implements them (the POSIX terminal layer for the tool, the in-memory console
// for the tests), chosen at link time.
#pragma once

#include "platform/windows_types.h"

// Every operation below behaves as its Windows namesake does, to the extent that the tool relies
// on it; the providers document what they do where no Windows console exists.
namespace os {

// Command line and standard handles.
LPSTR GetCommandLineA();
HANDLE GetStdHandle(DWORD which);
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPVOID security, DWORD disposition,
                   DWORD flags, HANDLE template_file);
BOOL CloseHandle(HANDLE handle);
void GetStartupInfoA(STARTUPINFOA* info);

// Console modes and the cursor's shape; a nonzero GetConsoleMode means "this is a console".
BOOL GetConsoleMode(HANDLE handle, DWORD* mode);
BOOL SetConsoleMode(HANDLE handle, DWORD mode);
BOOL GetConsoleCursorInfo(HANDLE handle, CONSOLE_CURSOR_INFO* info);
BOOL SetConsoleCursorInfo(HANDLE handle, const CONSOLE_CURSOR_INFO* info);

// The screen buffer: its size and cursor, cells written in place, a scroll, a cursor move.
BOOL GetConsoleScreenBufferInfo(HANDLE handle, CONSOLE_SCREEN_BUFFER_INFO* info);
BOOL WriteConsoleOutputA(HANDLE handle, const CHAR_INFO* cells, COORD size, COORD origin,
                         SMALL_RECT* region);
BOOL ScrollConsoleScreenBufferA(HANDLE handle, const SMALL_RECT* scroll, const SMALL_RECT* clip,
                                COORD destination, const CHAR_INFO* fill);
BOOL SetConsoleCursorPosition(HANDLE handle, COORD position);

// Byte input and output and the error protocol around them. ReadFile gives at most count bytes,
// what is there once some are; TRUE with none read at the end of a file or console input, FALSE
// with ERROR_BROKEN_PIPE at the end of a pipe.
// With an OVERLAPPED on a file (FILE_TYPE_DISK), ReadFile reads at its offset instead, on any
// thread, and TRUE with none read past the file's end.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, DWORD* read, LPVOID overlapped);
BOOL WriteFile(HANDLE handle, LPCVOID bytes, DWORD count, DWORD* written, LPVOID overlapped);
UINT SetErrorMode(UINT mode);
void SetLastError(DWORD code);
DWORD GetLastError();

// What a handle is (a file is FILE_TYPE_DISK), a file's size, and the place that the next read
// starts from (FILE_CURRENT with a distance of 0 asks for it, FILE_BEGIN sets it).
DWORD GetFileType(HANDLE handle);
BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size);
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* place, DWORD method);

// Threads and the events they wait on: a thread runs start(parameter) with default security,
// stack and flags; WaitForSingleObject waits (INFINITE only) for a thread's end or an event's
// setting, which an auto-reset event takes back as the wait ends; CloseHandle frees either once
// no one waits on it. GetProcessAffinityMask gives the processors that the process may run on,
// one bit each (of GetCurrentProcess()).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, DWORD* id);
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initially_set,
                    LPCSTR name);
BOOL SetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
HANDLE GetCurrentProcess();
BOOL GetProcessAffinityMask(HANDLE process, PDWORD_PTR process_mask, PDWORD_PTR system_mask);

// The running executable and version records. The running executable's path is read and used in
// wide characters, so that any install path works: a path of any length, any characters in it.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetFileVersionInfoSizeW(LPCWSTR name, DWORD* handle);
BOOL GetFileVersionInfoW(LPCWSTR name, DWORD handle, DWORD size, LPVOID data);
DWORD GetFileVersionInfoSizeA(LPCSTR name, DWORD* handle);
BOOL GetFileVersionInfoA(LPCSTR name, DWORD handle, DWORD size, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length);

// Process start-up and end.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add);
DWORD TlsAlloc();
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);
BOOL TlsFree(DWORD index);
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalFree(HGLOBAL memory);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
[[noreturn]] void ExitProcess(UINT status);

}  // namespace os
