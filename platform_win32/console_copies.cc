// The copies of Tavrix.exe on one console: their turn, a named mutex, and their record, a named
// file mapping beside it. Both are named for the console's window, so that the copies of one
// console meet and those of another do not; the record also checks, by the console's own list of
// processes, that the copies in it share this console, where a console has no window and so
// shares its names with every other such console.
#include "platform_win32/console_copies.h"

#include <cstdint>

namespace {

// The turn's mutex and the record's mapping, opened on first use.
HANDLE turn_mutex = nullptr;
HANDLE record_mapping = nullptr;
// How long a copy waits for another's turn: far longer than any turn, short enough that a copy
// stopped inside one (in a debugger) never keeps the others.
constexpr DWORD kTurnWaitMs = 2000;
// The most processes whose console is checked: more on one console is taken as all on it.
constexpr DWORD kMostConsoleProcesses = 256;

bool SameTime(FILETIME a, FILETIME b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

FILETIME CreationTime(HANDLE process) {
  FILETIME created = {};
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  if (!::GetProcessTimes(process, &created, &exited, &kernel, &user)) return FILETIME{};
  return created;
}

RecordedCopy ThisCopy() { return {::GetCurrentProcessId(), CreationTime(::GetCurrentProcess())}; }

// Whether the recorded copy still runs: its process not ended, and created when the copy was,
// since a later process may have its id. A process that is there but may not be looked into is
// taken as running.
bool StillRuns(const RecordedCopy& copy) {
  HANDLE process =
      ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, copy.process_id);
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  bool runs = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT &&
              SameTime(CreationTime(process), copy.created);
  ::CloseHandle(process);
  return runs;
}

// Drops the copies that no longer run and, with `leaving`, this copy.
void DropEndedCopies(ConsoleRecord* record, const RecordedCopy* leaving) {
  DWORD kept = 0;
  DWORD count = record->copy_count <= kMostRecordedCopies ? record->copy_count : 0;
  for (DWORD i = 0; i < count; ++i) {
    const RecordedCopy& copy = record->copies[i];
    bool left = leaving != nullptr && copy.process_id == leaving->process_id &&
                SameTime(copy.created, leaving->created);
    if (!left && StillRuns(copy)) record->copies[kept++] = copy;
  }
  record->copy_count = kept;
}

// Whether every copy in the record is a process of this console.
bool CopiesShareThisConsole(const ConsoleRecord* record) {
  DWORD processes[kMostConsoleProcesses];
  DWORD count = ::GetConsoleProcessList(processes, kMostConsoleProcesses);
  if (count == 0 || count > kMostConsoleProcesses) return true;
  for (DWORD i = 0; i < record->copy_count; ++i) {
    bool found = false;
    for (DWORD j = 0; j < count && !found; ++j) {
      found = processes[j] == record->copies[i].process_id;
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace

void ConsoleObjectName(const wchar_t* prefix, wchar_t* name) {
  std::uintptr_t window = reinterpret_cast<std::uintptr_t>(::GetConsoleWindow());
  wchar_t* at = name;
  for (const wchar_t* from = prefix; *from != L'\0' && at < name + kConsoleNameSize - 9; ++from) {
    *at++ = *from;
  }
  for (int shift = 28; shift >= 0; shift -= 4) *at++ = L"0123456789abcdef"[(window >> shift) & 0xF];
  *at = L'\0';
}

bool TakeConsoleTurn() {
  if (turn_mutex == nullptr) {
    wchar_t name[kConsoleNameSize];
    ConsoleObjectName(kConsoleTurnPrefix, name);
    turn_mutex = ::CreateMutexW(nullptr, FALSE, name);
    if (turn_mutex == nullptr) return false;
  }
  DWORD waited = ::WaitForSingleObject(turn_mutex, kTurnWaitMs);
  return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

void GiveConsoleTurn(bool taken) {
  if (taken) ::ReleaseMutex(turn_mutex);
}

// A copy that ended inside its turn (WAIT_ABANDONED) leaves the record whole: a copy is added by
// writing it and then counting it, and taken out by writing the kept ones over it.
ConsoleRecord* JoinConsoleRecord() {
  if (record_mapping == nullptr) {
    wchar_t name[kConsoleNameSize];
    ConsoleObjectName(kConsoleRecordPrefix, name);
    record_mapping = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                          sizeof(ConsoleRecord), name);
    if (record_mapping == nullptr) return nullptr;
  }
  auto* record = static_cast<ConsoleRecord*>(
      ::MapViewOfFile(record_mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ConsoleRecord)));
  if (record == nullptr) return nullptr;
  DropEndedCopies(record, nullptr);
  if (record->copy_count == kMostRecordedCopies || !CopiesShareThisConsole(record)) {
    ::UnmapViewOfFile(record);
    return nullptr;
  }
  // With no copy left that runs, the saved modes stay the user's: the copies that saved them
  // ended without putting them back (killed), and this one is now the first.
  record->copies[record->copy_count] = ThisCopy();
  ++record->copy_count;
  return record;
}

bool LeaveConsoleRecord(ConsoleRecord* record) {
  RecordedCopy self = ThisCopy();
  DropEndedCopies(record, &self);
  return record->copy_count == 0;
}
