// The console modes that Tavrix.exe changes: the user's, saved by the first copy of the tool that
// changes them on the console, and put back by the last copy to leave, on every way out of the
// process, where the console still holds the mode that a copy set last.
#include "base/numeric_mode.h"
#include "platform/platform.h"
#include "platform_win32/console_copies.h"
#include "platform_win32/numeric_reload.h"

namespace {

// The console modes that this copy changed, one entry per handle (the tool changes two: the
// display handle's and the input handle's): the side of the console, the mode found before the
// first change and the mode set last. The found mode is put back only by a copy that could not
// join the console's record; the others put back the record's.
struct ChangedMode {
  HANDLE handle;
  ConsoleSide side;
  DWORD found;
  DWORD set;
};
constexpr int kMostChangedModes = 4;
ChangedMode changed_modes[kMostChangedModes];
int changed_mode_count = 0;
// The console's record, once this copy joined it; tried once, at the first change, so that a
// copy outside it (no turn then) puts back every mode it changed itself.
ConsoleRecord* record = nullptr;
bool record_tried = false;
// Set once the modes went back: the process is ending, and nothing is saved or put back again.
bool modes_restored = false;
bool end_handler_added = false;
// The tool's handler is gone (the list mode): Ctrl+C and Ctrl+Break end the process too.
bool interrupts_end_run = false;

ConsoleSide SideOf(HANDLE handle) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  return ::GetConsoleScreenBufferInfo(handle, &info) ? kScreenSide : kInputSide;
}

// In the turn: notes the handle's first change, before it is made: the mode found there, and in
// the record the user's mode where no copy saved it yet (no copy changed it since the user).
// False when the handle is no console.
bool NoteChange(HANDLE handle, bool turn) {
  for (int i = 0; i < changed_mode_count; ++i) {
    if (changed_modes[i].handle == handle) return true;
  }
  DWORD found = 0;
  if (changed_mode_count == kMostChangedModes || !::GetConsoleMode(handle, &found)) return false;
  if (!record_tried) {
    record_tried = true;
    if (turn) record = JoinConsoleRecord();
  }
  ChangedMode& changed = changed_modes[changed_mode_count++];
  changed = {handle, SideOf(handle), found, found};
  if (record != nullptr && !record->modes[changed.side].held) {
    record->modes[changed.side] = {1, found, found};
  }
  return true;
}

// In the turn: after the handle's mode was set, the set mode as this copy's and the record's.
void NoteSet(HANDLE handle, DWORD set) {
  for (int i = 0; i < changed_mode_count; ++i) {
    if (changed_modes[i].handle != handle) continue;
    changed_modes[i].set = set;
    if (record != nullptr) record->modes[changed_modes[i].side].set = set;
  }
}

// A handle of this copy's on the side, or the console's own ("CONIN$", "CONOUT$") opened for
// the restore; null when there is none.
HANDLE HandleOfSide(ConsoleSide side, bool* opened) {
  *opened = false;
  for (int i = 0; i < changed_mode_count; ++i) {
    if (changed_modes[i].side == side) return changed_modes[i].handle;
  }
  HANDLE handle =
      ::CreateFileW(side == kInputSide ? L"CONIN$" : L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  *opened = true;
  return handle;
}

// Sets the handle's mode back to `mode` where the console still holds `set`: another program
// on the console may have set its own meanwhile, and that is kept.
void PutBack(HANDLE handle, DWORD set, DWORD mode) {
  DWORD now = 0;
  if (::GetConsoleMode(handle, &now) && now == set) ::SetConsoleMode(handle, mode);
}

// The last copy to leave the record puts the user's modes back, on each side that a copy saved,
// this one's or not; the record then holds none, for whichever copy comes next. A copy outside
// the record puts back what it found.
void RestoreConsoleModes() {
  if (changed_mode_count == 0) return;
  bool turn = TakeConsoleTurn();
  if (!modes_restored && record != nullptr) {
    if (LeaveConsoleRecord(record)) {
      for (int side = 0; side < kConsoleSides; ++side) {
        SharedMode& shared = record->modes[side];
        if (!shared.held) continue;
        bool opened = false;
        HANDLE handle = HandleOfSide(static_cast<ConsoleSide>(side), &opened);
        if (handle != nullptr) PutBack(handle, shared.set, shared.saved);
        if (opened) ::CloseHandle(handle);
        shared.held = 0;
      }
    }
  } else if (!modes_restored) {
    for (int i = 0; i < changed_mode_count; ++i) {
      PutBack(changed_modes[i].handle, changed_modes[i].set, changed_modes[i].found);
    }
  }
  modes_restored = true;
  GiveConsoleTurn(turn);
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
  bool turn = TakeConsoleTurn();
  bool noted = !modes_restored && NoteChange(handle, turn);
  BOOL result = ::SetConsoleMode(handle, mode);
  if (noted && result) NoteSet(handle, mode);
  GiveConsoleTurn(turn);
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
