// The POSIX provider of the process operations: handles over file descriptors, console modes on
// a terminal, byte writes with Windows error codes, and the start-up and exit counterparts.
// The screen-buffer operations live in screen_buffer.cc, the command line in command_line.cc
// and the version records in version.cc.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform_posix/descriptors.h"
#include "platform_posix/terminal.h"

namespace {

thread_local DWORD last_error = ERROR_SUCCESS;
UINT error_mode = 0;

// The cursor's height in percent of a cell, a console's default, that GetConsoleCursorInfo gives
// for a terminal: the terminal's cursor is the user's, and its shape is never read or changed.
constexpr DWORD kCursorSize = 25;

// The handle that stands for the console input ("CONIN$"): nothing is opened for it, since no
// operation of the tool reads it. No descriptor of that number ever exists.
const HANDLE kConsoleInputHandle = reinterpret_cast<HANDLE>(std::intptr_t{INT32_MAX});

// The Windows error code of the same meaning as a failed write's errno; never 7, 9 or 10, which
// the output channel takes for fatal.
DWORD WriteErrorCode(int error) {
  switch (error) {
    case EPIPE:
      return ERROR_NO_DATA;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_WRITE_FAULT;
  }
}

// The Windows error code of the same meaning as a failed read's errno.
DWORD ReadErrorCode(int error) {
  switch (error) {
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case EACCES:
    case EPERM:
      return ERROR_ACCESS_DENIED;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    default:
      return ERROR_READ_FAULT;
  }
}

// True when the handle is a terminal; otherwise sets the last error as Windows does for a handle
// that is not a console.
bool IsTerminal(HANDLE handle) {
  if (posix::IsTerminal(posix::FdOf(handle))) return true;
  last_error = ERROR_INVALID_HANDLE;
  return false;
}

// Sets SIGINT and SIGQUIT to one disposition; a handler breaks off the system call it meets.
void SetInterruptDisposition(void (*disposition)(int)) {
  struct sigaction action = {};
  action.sa_handler = disposition;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGQUIT, &action, nullptr);
}

// An interrupt or quit key once the run no longer claims them: noted, and acted on by the next
// read or once the write under way is complete.
volatile sig_atomic_t interrupt_signal = 0;

void NoteInterrupt(int signal) { interrupt_signal = signal; }

// Ends the process as the interrupt ends it (status 130 for Ctrl+C in a shell), once the drawing
// is out.
void EndIfInterrupted() {
  int signal = interrupt_signal;
  if (signal == 0) return;
  posix::FlushDisplay();
  SetInterruptDisposition(SIG_DFL);
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, signal);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  raise(signal);
  std::_Exit(128 + signal);
}

// Waits until the descriptor is ready for the event, or a signal comes.
void WaitFor(int fd, short event) {
  pollfd ready = {fd, event, 0};
  poll(&ready, 1, -1);
}

}  // namespace

namespace os {

HANDLE GetStdHandle(DWORD which) {
  switch (which) {
    case STD_INPUT_HANDLE:
      return posix::HandleOf(STDIN_FILENO);
    case STD_OUTPUT_HANDLE:
      return posix::HandleOf(STDOUT_FILENO);
    case STD_ERROR_HANDLE:
      return posix::HandleOf(STDERR_FILENO);
    default:
      last_error = ERROR_INVALID_HANDLE;
      return INVALID_HANDLE_VALUE;
  }
}

// Only the console input device is known, as a handle that stands for it: the terminal is never
// opened, read or asked.
HANDLE CreateFileA(LPCSTR name, DWORD, DWORD, LPVOID, DWORD, DWORD, HANDLE) {
  if (name == nullptr || std::strcmp(name, "CONIN$") != 0) {
    last_error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  return kConsoleInputHandle;
}

BOOL CloseHandle(HANDLE handle) {
  if (handle == kConsoleInputHandle) {
    // The exit sequence: the drawing held back goes out.
    posix::FlushDisplay();
    return TRUE;
  }
  int fd = posix::FdOf(handle);
  if (fd < 0) {
    last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  posix::ForgetFacts(fd);
  if (close(fd) != 0 && errno != EINTR) {
    last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  return TRUE;
}

// No parent passes handles through a start-up record here: every field stays 0.
void GetStartupInfoA(STARTUPINFOA* info) {
  DWORD size = info->cb;
  *info = STARTUPINFOA{};
  info->cb = size;
}

BOOL GetConsoleMode(HANDLE handle, DWORD* mode) {
  if (!IsTerminal(handle)) return FALSE;
  if (mode != nullptr) *mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  return TRUE;
}

// A terminal left without echo or line input would break the user's shell: change nothing.
BOOL SetConsoleMode(HANDLE handle, DWORD) { return IsTerminal(handle) ? TRUE : FALSE; }

BOOL GetConsoleCursorInfo(HANDLE handle, CONSOLE_CURSOR_INFO* info) {
  if (!IsTerminal(handle)) return FALSE;
  info->dwSize = kCursorSize;
  info->bVisible = TRUE;
  return TRUE;
}

// The terminal's cursor is the user's: its shape is left alone.
BOOL SetConsoleCursorInfo(HANDLE handle, const CONSOLE_CURSOR_INFO*) {
  return IsTerminal(handle) ? TRUE : FALSE;
}

// Writes every byte, after the drawing held back, which must come first (in the same write, on
// the terminal that it is for). A short write goes on with
// the rest; a descriptor left non-blocking by another program (an event loop's pipe) is waited on
// until it takes more. A failed write, or one that takes nothing, leaves a nonzero last-error
// value.
BOOL WriteFile(HANDLE handle, LPCVOID bytes, DWORD count, DWORD* written, LPVOID) {
  if (written != nullptr) *written = 0;
  int fd = posix::FdOf(handle);
  if (fd < 0) {
    posix::FlushDisplay();
    last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  const char* next = static_cast<const char*>(bytes);
  switch (posix::WriteWithDrawing(fd, next, count)) {
    case posix::Together::kSent:
      if (written != nullptr) *written = count;
      EndIfInterrupted();
      return TRUE;
    case posix::Together::kFailed:
      last_error = WriteErrorCode(errno);
      return FALSE;
    case posix::Together::kNot:
      break;
  }
  DWORD done = 0;
  while (done < count) {
    ssize_t wrote = write(fd, next + done, count - done);
    if (wrote > 0) {
      done += static_cast<DWORD>(wrote);
      if (written != nullptr) *written = done;
    } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitFor(fd, POLLOUT);
    } else if (wrote < 0 && errno != EINTR) {
      last_error = WriteErrorCode(errno);
      return FALSE;
    } else if (wrote == 0) {
      last_error = ERROR_HANDLE_DISK_FULL;
      return FALSE;
    }
  }
  EndIfInterrupted();
  return TRUE;
}

// One read(2), after the drawing held back, which must be seen before the tool waits for input.
// The end of input is TRUE with nothing read, as for a Windows file. A descriptor left
// non-blocking by another program is waited on rather than taken for failed.
BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD count, DWORD* read, LPVOID) {
  posix::FlushDisplay();
  if (read != nullptr) *read = 0;
  int fd = posix::FdOf(handle);
  if (fd < 0) {
    last_error = ERROR_INVALID_HANDLE;
    return FALSE;
  }
  ssize_t done;
  EndIfInterrupted();
  while ((done = ::read(fd, buffer, count)) < 0) {
    EndIfInterrupted();
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      last_error = ReadErrorCode(errno);
      return FALSE;
    }
    WaitFor(fd, POLLIN);
  }
  if (read != nullptr) *read = static_cast<DWORD>(done);
  return TRUE;
}

// No system error boxes exist here: the mode word is only kept.
UINT SetErrorMode(UINT mode) {
  UINT previous = error_mode;
  error_mode = mode;
  return previous;
}

void SetLastError(DWORD code) { last_error = code; }

DWORD GetLastError() { return last_error; }

// The handler only answers; what it claims (Ctrl+C, Ctrl+\) is ignored outright. Without it
// they end the process, at the next read or once the write under way is complete.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE, BOOL add) {
  SetInterruptDisposition(add ? SIG_IGN : NoteInterrupt);
  return TRUE;
}

DWORD TlsAlloc() {
  pthread_key_t key;
  if (pthread_key_create(&key, nullptr) != 0) {
    last_error = ERROR_NOT_ENOUGH_MEMORY;
    return TLS_OUT_OF_INDEXES;
  }
  return static_cast<DWORD>(key);
}

LPVOID TlsGetValue(DWORD index) {
  last_error = ERROR_SUCCESS;
  return pthread_getspecific(static_cast<pthread_key_t>(index));
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  return pthread_setspecific(static_cast<pthread_key_t>(index), value) == 0 ? TRUE : FALSE;
}

BOOL TlsFree(DWORD index) {
  return pthread_key_delete(static_cast<pthread_key_t>(index)) == 0 ? TRUE : FALSE;
}

// Always fixed, zero-filled memory.
HGLOBAL GlobalAlloc(UINT, SIZE_T bytes) {
  HGLOBAL memory = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (memory == nullptr) last_error = ERROR_NOT_ENOUGH_MEMORY;
  return memory;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  std::free(memory);
  return nullptr;
}

// There is no COM here.
HRESULT CoInitialize(LPVOID) { return 0; }

void CoUninitialize() {}

// On every way out, the fatal one included: the drawing held back written. Then std::exit, so
// that the sanitizers' leak check still runs.
void ExitProcess(UINT status) {
  posix::FlushDisplay();
  std::exit(static_cast<int>(status));
}

}  // namespace os
