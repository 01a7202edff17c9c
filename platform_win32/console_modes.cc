// The console modes that Tavrix.exe changes: saved before the first change and put back on every
// way out of the process, where the console still holds the mode that the tool set.
#include <cstdint>

#include "base/numeric_mode.h"
#include "platform/platform.h"
#include "platform_win32/numeric_reload.h"

namespace {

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
// The tool's handler is gone (the list mode): Ctrl+C and Ctrl+Break end the process too.
bool interrupts_end_run = false;

// Copies of the tool on one console take turns around each read-then-set of a mode (the save
// and the restore), so that no copy saves a mode between another's read and its set, nor puts
// one back between another's check and its restore. A named mutex per console: its window where
// it has one, else one for all (wine's consoles in a Unix terminal have none).
HANDLE modes_mutex = nullptr;
// How long a copy waits for another's turn: far longer than any turn, short enough that a copy
// stopped inside one (in a debugger) never keeps the others.
constexpr DWORD kTurnWaitMs = 2000;

// Takes the turn; true when it must be given back.
bool TakeModesTurn() {
  if (modes_mutex == nullptr) {
    wchar_t name[48] = L"Local\\Tavrix-console-modes-";
    std::uintptr_t window = reinterpret_cast<std::uintptr_t>(::GetConsoleWindow());
    wchar_t* at = name;
    while (*at != L'\0') ++at;
    for (int shift = 28; shift >= 0; shift -= 4) {
      *at++ = L"0123456789abcdef"[(window >> shift) & 0xF];
    }
    *at = L'\0';
    modes_mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (modes_mutex == nullptr) return false;
  }
  DWORD waited = ::WaitForSingleObject(modes_mutex, kTurnWaitMs);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void GiveModesTurn(bool taken) {
  if (taken) ::ReleaseMutex(modes_mutex);
}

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
  if (saved_mode_count == 0) return;
  bool turn = TakeModesTurn();
  for (int i = 0; i < saved_mode_count; ++i) {
    DWORD now = 0;
    if (::GetConsoleMode(saved_modes[i].handle, &now) && now == saved_modes[i].set) {
      ::SetConsoleMode(saved_modes[i].handle, saved_modes[i].mode);
    }
  }
  GiveModesTurn(turn);
}

// Called before the tool's own handler: when the console closes or the user logs off or the
// system shuts down, or an interrupt comes once the tool's handler is gone, the process is about
// to end, so the modes go back first. The tool's handler, or the system's, still gives the answer.
BOOL WINAPI RestoreModesAtEnd(DWORD event) {
  bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT ||
      (interrupt && interrupts_end_run)) {
    RestoreConsoleModes();
  }
  return FALSE;
}

}  // namespace

namespace os {

BOOL SetConsoleMode(HANDLE handle, DWORD mode) {
  bool turn = TakeModesTurn();
  SaveModeOnce(handle, mode);
  BOOL result = ::SetConsoleMode(handle, mode);
  GiveModesTurn(turn);
  return Reload(result);
}

BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  BOOL result = ::SetConsoleCtrlHandler(handler, add);
  // Handlers run last added first: added after the tool's own, the mode restorer sees every
  // event before the tool's handler answers it. By now the modes are saved.
  if (add && !end_handler_added)
    end_handler_added = ::SetConsoleCtrlHandler(RestoreModesAtEnd, TRUE);
  if (!add && result) interrupts_end_run = true;
  return Reload(result);
}

// Every way out of the process passes here: the normal end, the start-up failure and the fatal
// failures alike leave the console modes as the tool found them.
void ExitProcess(UINT status) {
  RestoreConsoleModes();
  ::ExitProcess(status);
}

}  // namespace os
