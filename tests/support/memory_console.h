// The in-memory console: the test-only provider of every os:: operation in platform/platform.h, and
// the control API through which a test sets it up and reads back what the tool did.
//
// What it models:
// - One screen buffer of W x H cells (character byte and attribute) with a cursor, the console's
//   current attribute, its output mode and its cursor shape. Every handle of kind kScreen refers
//   to this one buffer; every handle of kind kKeyboard to the one console input (with its mode).
//   A handle of kind kFile is a redirected file or pipe: not a console, but WriteFile works.
// - Four fixed handles: StdInput(), StdOutput(), StdError() (what GetStdHandle gives) and
//   ConsoleInput() (what CreateFileA gives for "CONIN$"). By default standard input is the
//   keyboard and standard output and standard error are the screen; SetKind redirects one.
//   NewHandle makes further distinct handles, e.g. a parent's handles for STARTUPINFOA.
// - ReadFile serves a handle's scripted input (ScriptInput), a step at a time; without a script,
//   or after its last step, it gives the end of input. A screen, unknown or closed handle fails.
// - WriteFile keeps every byte written per handle; on a kScreen handle the bytes also appear on
//   the screen at the cursor in the console's current attribute (CR: column 0; LF: column 0 of
//   the next row; wrap at the right edge; scroll at the bottom), as a real console shows them.
//   A null, INVALID_HANDLE_VALUE, unknown or closed handle makes WriteFile fail with last-error 6.
// - Every os:: call is recorded, in order, as one line "Name(arg,arg,...)" (formats below).
// - ExitProcess records itself, writes the exit account (format below) to stderr and ends the
//   process with _exit(status), so that death tests can match what happened before the end.
//
// Call records. Handles print as in, out, err, conin, hN (NewHandle), null, invalid or 0x<hex>;
// flags and modes as 0x<hex>; "block" stands for a non-null pointer of the tool's.
//   GetCommandLineA()                     GetStdHandle(-12)   (-10 input, -11 output, -12 error)
//   CreateFileA(CONIN$,0x80000000,0x1,null,3,0x0,null)        CloseHandle(conin)
//   GetStartupInfoA(cb=68,flags=0x0)      (cb and flags as the caller set them before the call)
//   GetConsoleMode(out)                   SetConsoleMode(out,0x3)
//   GetConsoleCursorInfo(out)             SetConsoleCursorInfo(out,10,1)
//   GetConsoleScreenBufferInfo(out)
//   WriteConsoleOutputA(out,255x1,(0,0),[0,3,254,3])   (buffer size, origin, region l,t,r,b)
//   ScrollConsoleScreenBufferA(out,[0,1,79,24],null,(0,0),32/0x7)  (scroll, clip, dest, fill)
//   SetConsoleCursorPosition(out,(15,3))
//   ReadFile(in,65536,null)               (count asked, overlapped)
//   WriteFile(out,10,null)                (count asked, overlapped)
//   SetErrorMode(0x8001)                  SetLastError(0)     GetLastError()
//   GetModuleFileNameW(null,260)          GetFileVersionInfoSizeW(C:\Tools\Tavrix.exe)
//   GetFileVersionInfoW(C:\Tools\Tavrix.exe,0,68)           VerQueryValueA(\,52)
//   (the A forms of the two GetFileVersionInfo calls record the same way; wide names are shown
//   as the bytes of their characters)
//   SetConsoleCtrlHandler(fn,1)           (fn or null; the pointer itself: InstalledCtrlHandler)
//   TlsAlloc()  TlsGetValue(1)  TlsSetValue(1,block)  TlsSetValue(1,null)  TlsFree(1)
//   GlobalAlloc(0x40,4)  GlobalFree(block)  CoInitialize(null)  CoUninitialize()  ExitProcess(0)
//
// Exit account, written to stderr by ExitProcess, one item per line, in this order:
//   ORDER <name> <name> ...          the names of all recorded calls, ExitProcess(..) included
//   CALL <record>                    one line per recorded call, in order
//   WRITTEN <handle> <bytes>         one line per handle that WriteFile reached, its bytes
//                                    escaped: bytes 33..126 as they are except '%', every other
//                                    byte (blank, CR, LF, '%', ...) as %HH (upper-case hex)
//   ROW <y> <text>                   each screen row that is not all blanks, trailing blanks
//                                    removed, escaped the same way
//   CURSOR <x> <y>
//   EXIT <status>                    the last line
// Example: EXPECT_EXIT(ProgramEntry(), ExitedWithCode(0), "WRITTEN out 3232235521%0A\n");
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace memcon {

enum class Kind { kScreen, kKeyboard, kFile };

// The fixed handles.
HANDLE StdInput();
HANDLE StdOutput();
HANDLE StdError();
HANDLE ConsoleInput();

// Puts everything back to the fresh state: screen 80 x 25 of blanks in attribute 7, cursor
// (0, 0), console attribute 7, cursor shape 25 visible, output mode 0x7, input mode 0x1F7,
// standard input the keyboard, standard output and error the screen, the command line "tavrix",
// STARTUPINFOA flags 0 and null handles, module path "C:\Tools\Tavrix.exe" with a version record
// of 1.0.1.2, error mode 0, last error 0, no injections, no calls, nothing written, no handles
// made with NewHandle, none closed. Tests and fuzzers call ResetProcessState
// (tests/support/process_state.h), which calls it and resets the console channels' records too.
void Reset();

// Handles.
HANDLE NewHandle(Kind kind);  // a new distinct handle, named h1, h2, ... in the records
void SetKind(HANDLE handle, Kind kind);
bool IsClosed(HANDLE handle);
void SetStdHandleResult(DWORD which, HANDLE result);  // what GetStdHandle(which) gives
void SetConinResult(HANDLE result);                   // what CreateFileA("CONIN$") gives
std::string HandleName(HANDLE handle);                // as in the call records

// The screen buffer. Setting the size refills it with blanks in the console attribute and puts
// the cursor at (0, 0).
void SetScreenSize(int width, int height);
void SetCursor(int x, int y);
void SetConsoleAttribute(WORD attribute);   // the console's own colours: WriteFile and Fill use it
void Fill(char character, WORD attribute);  // every cell
void PutText(int x, int y, const std::string& text, WORD attribute);  // cells, cursor stays
int Width();
int Height();
COORD Cursor();
std::string Row(int y);  // all W characters of row y
char Character(int x, int y);
WORD Attribute(int x, int y);

// Console modes and the cursor shape.
DWORD ConsoleMode(HANDLE handle);  // the mode of the console object behind the handle
void SetConsoleModeValue(HANDLE handle, DWORD mode);
CONSOLE_CURSOR_INFO CursorInfo();  // the screen's cursor shape
void SetCursorInfo(DWORD size, BOOL visible);
// Makes GetConsoleCursorInfo on this handle return `result` with this size (visible 1), whatever
// the handle is.
void OverrideCursorInfo(HANDLE handle, BOOL result, DWORD size);

// Byte output. Written: every byte WriteFile put through on the handle; Writes: one entry per
// WriteFile call on it (the bytes that went through).
std::string Written(HANDLE handle);
std::vector<std::string> Writes(HANDLE handle);
// The next WriteFile call not yet served by an earlier injection puts through at most `written`
// bytes and leaves `last_error` as the last-error value (returning FALSE when it is nonzero).
constexpr DWORD kAllBytes = 0xFFFFFFFFu;
void InjectWrite(DWORD last_error, DWORD written);
UINT ErrorMode();

// Byte input. Each ReadFile on the handle serves the next step of its script: at most the count
// asked of the step's bytes (the rest stays for the next call), or, for a step with a nonzero
// last_error, a failure with that last-error value and nothing read; a step of no bytes is one
// end of input (a console's Ctrl+Z line), after which later steps go on. After the last step
// ReadFile gives the end of input, TRUE with nothing read, as often as it is called.
struct ReadStep {
  std::string bytes;
  DWORD last_error = 0;
};
void ScriptInput(HANDLE handle, std::vector<ReadStep> steps);
// The steps not yet served, a step begun counting as one.
std::size_t InputStepsLeft(HANDLE handle);
// A regular file behind a kFile handle: GetFileType gives FILE_TYPE_DISK (other kFile handles are
// pipes, FILE_TYPE_PIPE), GetFileSizeEx its size, SetFilePointerEx its place (from `place` on),
// and ReadFile with an OVERLAPPED reads at the offset, on any thread; a read that reaches
// `failing_at` fails with ERROR_READ_FAULT.
void SetFileContents(HANDLE handle, const std::string& bytes, std::uint64_t place = 0,
                     std::uint64_t failing_at = UINT64_MAX);
std::uint64_t FilePlace(HANDLE handle);
// The processors that GetProcessAffinityMask gives, 4 by default; the threads that CreateThread
// made, all real.
void SetProcessors(int count);
int ThreadsCreated();

// Process records.
void SetCommandLine(const std::string& line);  // up to its first NUL, as GetCommandLineA gives
void SetStartupInfo(DWORD flags, HANDLE input, HANDLE output, HANDLE error);
PHANDLER_ROUTINE InstalledCtrlHandler();  // the last handler added, or null
void FailTlsAlloc();                      // TlsAlloc gives TLS_OUT_OF_INDEXES
void FailGlobalAlloc();                   // GlobalAlloc gives null
int LiveGlobalBlocks();                   // blocks allocated and not yet freed
bool TlsIndexFreed();

// Version records.
enum class VersionFault { kNone, kInfoFails, kNoRootBlock };
void SetModulePath(const std::string& path);
// The file's record: GetFileVersionInfoSizeA gives a size, GetFileVersionInfoA copies it (or
// fails with kInfoFails), VerQueryValueA("\") finds the fixed part (or fails with kNoRootBlock).
void SetVersionRecord(const std::string& file, const VS_FIXEDFILEINFO& info,
                      VersionFault fault = VersionFault::kNone);
void RemoveVersionRecord(const std::string& file);  // the file has no record: size 0
VS_FIXEDFILEINFO FixedInfo(WORD major, WORD minor, WORD build, WORD revision);

// The call records.
const std::vector<std::string>& Calls();
std::vector<std::string> CallNames();
std::vector<std::string> CallsNamed(const std::string& name);
void ClearCalls();

// The exit account as ExitProcess writes it (without its EXIT line); for a test's own messages.
std::string Account();
// Escapes bytes as in the exit account.
std::string Escape(const std::string& bytes);

}  // namespace memcon
