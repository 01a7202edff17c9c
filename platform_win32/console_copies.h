// The copies of Tavrix.exe on one console and what they share: a turn, which a copy takes around
// each read-then-set of a console mode, and a record of the user's modes and of the copies that
// run, through which the first copy to come saves the user's modes and the last to leave puts
// them back.
#pragma once

#include <windows.h>

// The console objects whose modes the tool changes: the input buffer and the screen buffer.
enum ConsoleSide { kInputSide = 0, kScreenSide = 1, kConsoleSides = 2 };

// One side's mode as the copies share it.
struct SharedMode {
  DWORD held;   // nonzero while `saved` is the user's mode, to be put back
  DWORD saved;  // the user's mode, as the first copy to change it found it
  DWORD set;    // the mode that a copy set last
};

// A copy that joined the record: its process id, and when the process was created, since the
// id of an ended process is given to a later one.
struct RecordedCopy {
  DWORD process_id;
  FILETIME created;
};

constexpr DWORD kMostRecordedCopies = 200;

// The record that the copies on one console share, zero-filled when the first one creates it.
struct ConsoleRecord {
  SharedMode modes[kConsoleSides];
  DWORD copy_count;
  RecordedCopy copies[kMostRecordedCopies];
};

// The names of the console's turn (a mutex) and its record (a file mapping): the prefix and the
// console window's handle in 8 hex digits. `name` holds at least kConsoleNameSize characters.
constexpr wchar_t kConsoleTurnPrefix[] = L"Local\\Tavrix-console-modes-";
constexpr wchar_t kConsoleRecordPrefix[] = L"Local\\Tavrix-console-record-1-";
constexpr int kConsoleNameSize = 64;
void ConsoleObjectName(const wchar_t* prefix, wchar_t* name);

// Takes the console's turn; true when it must be given back. Without it (no mutex, or another
// copy kept it past the wait) a copy goes on alone.
bool TakeConsoleTurn();
void GiveConsoleTurn(bool taken);

// In the turn: joins the console's record, dropping the copies in it that no longer run; null
// when this copy cannot (no record to be had, the record full, or it belongs to the copies of
// another console under the same name).
ConsoleRecord* JoinConsoleRecord();

// In the turn: takes this copy out of the record; true when no copy that runs is left in it.
bool LeaveConsoleRecord(ConsoleRecord* record);
