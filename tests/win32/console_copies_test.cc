// Copies of Tavrix.exe that overlap on one console, as commands started together or in the
// background do, and the console's modes after them: the user's, whatever the order.
//
//   console_copies_test --orders Tavrix.exe fatal_exit_probe.exe
//     a list typed at the console beside a one-address run whose standard output is a slow pipe,
//     in the four orders of start and end, for the address, /r, /c and a banner run; copies
//     killed in the middle (TerminateProcess); records that copies left behind; and the ways out
//     beside a list: status 1, the fatal status 255, Ctrl+C.
//   console_copies_test --mix Tavrix.exe N
//     N groups of two or three copies of every kind (lists, single runs to the console and to
//     slow pipes, banners, /r, /c), started 0 to 25 ms apart.
//
// Run in a console of its own (a terminal under wine). It prints a line per case and exits with 0
// when every case left the user's modes and every copy answered.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console_driver.h"
#include "platform_win32/console_copies.h"

namespace {

using console_driver::Modes;
using console_driver::ModesOf;
using console_driver::SlowPipe;

// The user's modes: echo, line input, processed input, insert and QuickEdit on the input;
// processed output alone on the screen buffer. Unlike both the console's defaults and what the
// tool sets during its run (input 0, then 7 while a list reads; output 3).
constexpr Modes kUserModes = {ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                  ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                                  ENABLE_EXTENDED_FLAGS,
                              ENABLE_PROCESSED_OUTPUT};
constexpr DWORD kSetUpInput = 0;
constexpr DWORD kListInput = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr DWORD kSetUpOutput = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// A kind of copy: its arguments, and either the line typed for it (a list, which is ended by a
// Ctrl+Z line after it) or what it writes to its standard output.
struct Kind {
  const char* what;
  const char* arguments;
  bool list;
  const char* typed;
  const char* written;
};

HANDLE console_input = nullptr;
HANDLE console_output = nullptr;
std::string program;
// How often a list's Ctrl+Z had to be typed again.
int ctrl_z_again = 0;

// One copy under way.
struct Copy {
  const Kind* kind = nullptr;
  bool to_pipe = false;
  PROCESS_INFORMATION process = {};
  SlowPipe pipe;
  bool started = false;
  bool ended = false;
  DWORD status = 1234;
  std::string written;
};

// Polls the console's modes until `wanted` says they are there; false after `wait_ms`.
template <typename Wanted>
bool WaitForModes(Wanted wanted, DWORD wait_ms = 10000) {
  for (DWORD waited = 0; waited < wait_ms; waited += 5) {
    if (wanted(ModesOf(console_input, console_output))) return true;
    Sleep(5);
  }
  return false;
}

void Start(Copy& copy, const Kind& kind, bool to_pipe) {
  copy.kind = &kind;
  copy.to_pipe = to_pipe;
  if (to_pipe) {
    copy.started = copy.pipe.Open() && copy.pipe.Start(program, kind.arguments, console_input,
                                                       console_output, &copy.process);
  } else {
    copy.started = console_driver::StartInConsole(program, kind.arguments, console_input,
                                                  console_output, &copy.process);
  }
}

// Types a list's line and the Ctrl+Z line that ends it.
void TypeListEnd(const Kind& kind) {
  console_driver::Type(console_input, kind.typed);
  console_driver::Type(console_input, "\r\x1A\r");
}

// Ends the copy the way its kind ends (a list by its lines, a slow pipe by draining it), or
// waits for it.
void End(Copy& copy, bool type_list_end = true) {
  if (!copy.started || copy.ended) return;
  if (copy.kind->list && type_list_end) TypeListEnd(*copy.kind);
  if (copy.to_pipe) copy.written = copy.pipe.Drain();
  // A copy started after a list turns line input off again (its set-up sets input mode 0): the
  // list then reads its keys as they come, and only a read that begins with Ctrl+Z ends it. So
  // Ctrl+Z is typed again, on its own, until it ends.
  for (int again = 0; copy.kind->list && again < 8; ++again) {
    if (WaitForSingleObject(copy.process.hProcess, 1000) != WAIT_TIMEOUT) break;
    ++ctrl_z_again;
    console_driver::Type(console_input, "\x1A\r");
  }
  if (WaitForSingleObject(copy.process.hProcess, 10000) == WAIT_TIMEOUT) {
    // Never left behind: a copy that did not end is a failure, and one that still ran would
    // keep every later copy from being the last.
    TerminateProcess(copy.process.hProcess, 1234);
  }
  copy.status = console_driver::WaitFor(copy.process);
  copy.ended = true;
}

void Kill(Copy& copy) {
  TerminateProcess(copy.process.hProcess, 9);
  copy.status = console_driver::WaitFor(copy.process);
  copy.ended = true;
  if (copy.to_pipe) copy.pipe.Drain();
}

// Whether the copy ended as its kind does; where not, a word on it added to `detail`.
bool Answered(const Copy& copy, std::string* detail) {
  bool ok =
      copy.started && copy.status == 0 && (!copy.to_pipe || copy.written == copy.kind->written);
  if (!ok) {
    char line[160];
    std::snprintf(line, sizeof line, "; %s [%s] %s status %lu", copy.kind->what,
                  copy.kind->arguments, copy.started ? "ended with" : "did not start,",
                  static_cast<unsigned long>(copy.status));
    *detail += line;
    if (copy.to_pipe && copy.written != copy.kind->written) *detail += " wrote " + copy.written;
  }
  return ok;
}

// Reports the case: the modes left and whatever went wrong; puts the user's modes back for the
// next case. True when the modes are the user's and `answered`.
bool Report(const char* what, bool answered, const std::string& detail) {
  Modes left = ModesOf(console_input, console_output);
  bool ok = answered && left == kUserModes;
  std::printf("%s %s: input 0x%lX, output 0x%lX left%s\n", ok ? "ok  " : "FAIL", what,
              static_cast<unsigned long>(left.input), static_cast<unsigned long>(left.output),
              detail.c_str());
  std::fflush(stdout);
  console_driver::SetModes(console_input, console_output, kUserModes);
  return ok;
}

// A list and a single run of the same mode, each ended when the test says.
struct Pair {
  const char* what;
  Kind list;
  Kind single;
};

const Pair kPairs[] = {
    {"address",
     {"the list", "/b -", true, "1.2.3.4", ""},
     {"the one-address run", "/b 192.168.0.1", false, "", "3232235521\r\n"}},
    {"/r",
     {"the /r list", "/b /r -", true, "16909060", ""},
     {"the one-number run", "/b /r 3232235521", false, "", "192.168.0.1\r\n"}},
    {"/c",
     {"the /c list", "/b /c -", true, "1.2.3.0/24", ""},
     {"the one-block run", "/b /c 10.0.0.0/8", false, "", "167772160 184549375\r\n"}},
    {"banner",
     {"the list with its banner", "-", true, "1.2.3.4", ""},
     {"the banner run", "192.168.0.1", false, "", "3232235521\r\n"}},
};

// The modes that show a copy's set-up done: a list once it reads, a single run once it set both.
bool SetUp(const Kind& kind, Modes modes) {
  return modes.output == kSetUpOutput && modes.input == (kind.list ? kListInput : kSetUpInput);
}

// Starts the kind and waits until its set-up shows on the console.
bool StartAndSetUp(Copy& copy, const Kind& kind) {
  Start(copy, kind, !kind.list);
  return copy.started && WaitForModes([&](Modes modes) { return SetUp(kind, modes); });
}

// Starts the pair's list and single run, the single run first or second, each once the one before
// has set its modes; gives whether both set theirs up.
bool StartPair(const Pair& pair, bool single_first, Copy& list, Copy& single) {
  Copy& first = single_first ? single : list;
  Copy& second = single_first ? list : single;
  return StartAndSetUp(first, single_first ? pair.single : pair.list) &&
         StartAndSetUp(second, single_first ? pair.list : pair.single);
}

// The console's record, opened by this test as a copy of the tool opens it, and held open, so
// that it stays when the copies end.
class HeldRecord {
 public:
  HeldRecord() {
    wchar_t name[kConsoleNameSize];
    ConsoleObjectName(kConsoleRecordPrefix, name);
    mapping_ = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                  sizeof(ConsoleRecord), name);
    if (mapping_ != nullptr) {
      record_ = static_cast<ConsoleRecord*>(
          MapViewOfFile(mapping_, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(ConsoleRecord)));
    }
  }
  // Emptied again for the copies that come after the case.
  ~HeldRecord() {
    if (record_ != nullptr) {
      *record_ = ConsoleRecord{};
      UnmapViewOfFile(record_);
    }
    if (mapping_ != nullptr) CloseHandle(mapping_);
  }
  ConsoleRecord* get() const { return record_; }

 private:
  HANDLE mapping_ = nullptr;
  ConsoleRecord* record_ = nullptr;
};

FILETIME CreationTime(HANDLE process) {
  FILETIME created = {};
  FILETIME exited;
  FILETIME kernel;
  FILETIME user;
  GetProcessTimes(process, &created, &exited, &kernel, &user);
  return created;
}

// A process that runs on no console, for as long as the case needs it: this program again.
bool StartDetached(PROCESS_INFORMATION* process) {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string command_line = "\"" + std::string(path) + "\" --wait";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  *process = {};
  return CreateProcessA(path, command_line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, process) != 0;
}

// A record that copies left behind, and then a copy that runs alone to its end.
struct LeftRecord {
  const char* what;
  // Fills the record in as the copies before left it; false when that cannot be done.
  bool (*leave)(ConsoleRecord* record, Copy& before);
  Modes expected;
};

// The modes that the copies set, as the console held them after the copies before.
constexpr Modes kSetUpModes = {kSetUpInput, kSetUpOutput};

bool KilledList(ConsoleRecord*, Copy& before) {
  bool set_up = StartAndSetUp(before, kPairs[0].list);
  Kill(before);
  return set_up;
}

bool KilledSingle(ConsoleRecord*, Copy& before) {
  bool set_up = StartAndSetUp(before, kPairs[0].single);
  Kill(before);
  return set_up;
}

// The copies before saved the user's modes; `copy` runs.
bool RecordCopy(ConsoleRecord* record, RecordedCopy copy) {
  record->modes[kInputSide] = {1, kUserModes.input, kSetUpInput};
  record->modes[kScreenSide] = {1, kUserModes.output, kSetUpOutput};
  record->copies[0] = copy;
  record->copy_count = 1;
  return console_driver::SetModes(console_input, console_output, kSetUpModes);
}

// The only copy in it ended, and its process id is now this test's: it must not count as
// running, though a process with its id does.
bool ReusedId(ConsoleRecord* record, Copy&) {
  return RecordCopy(record, {GetCurrentProcessId(), FILETIME{1, 1}});
}

// The control: this test stands in the record as a copy that still runs, so the copy that
// comes leaves the modes to it.
bool StillRunning(ConsoleRecord* record, Copy&) {
  return RecordCopy(record, {GetCurrentProcessId(), CreationTime(GetCurrentProcess())});
}

// A copy that runs on another console shares the record's name (consoles without a window do):
// the copy that comes keeps out of that record and puts back what it found itself.
bool OtherConsole(ConsoleRecord* record, Copy& before) {
  if (!StartDetached(&before.process)) return false;
  before.started = true;
  before.kind = &kPairs[0].single;
  bool recorded =
      RecordCopy(record, {before.process.dwProcessId, CreationTime(before.process.hProcess)});
  return console_driver::SetModes(console_input, console_output, kUserModes) && recorded;
}

const LeftRecord kLeftRecords[] = {
    {"a list killed alone, the record kept: a copy that comes puts the user's modes back",
     KilledList, kUserModes},
    {"a single run killed alone, the record kept: a copy that comes puts the user's modes back",
     KilledSingle, kUserModes},
    {"the record's one copy ended and its id was given to another process: the user's modes "
     "back",
     ReusedId, kUserModes},
    {"control, the record's one copy still runs: a copy that comes leaves the modes to it",
     StillRunning, kSetUpModes},
    {"the record's one copy runs on another console: a copy that comes puts back what it found",
     OtherConsole, kUserModes},
};

int CheckLeftRecords() {
  int failures = 0;
  for (const LeftRecord& c : kLeftRecords) {
    Copy before;
    Copy after;
    Modes left = {0, 0};
    std::string detail;
    bool answered = false;
    {
      HeldRecord held;
      if (held.get() == nullptr) {
        detail = "; no record to hold";
      } else if (!c.leave(held.get(), before)) {
        detail = "; the copies before did not leave the record";
      } else {
        Start(after, kPairs[0].single, false);
        End(after);
        answered = Answered(after, &detail);
        left = ModesOf(console_input, console_output);
        if (c.leave == OtherConsole && held.get()->copy_count != 1) {
          answered = false;
          detail += "; the other console's record was changed";
        }
      }
      if (before.started && !before.ended) {
        TerminateProcess(before.process.hProcess, 0);
        console_driver::WaitFor(before.process);
      }
    }
    bool ok = answered && left == c.expected;
    std::printf("%s %s: input 0x%lX, output 0x%lX left%s\n", ok ? "ok  " : "FAIL", c.what,
                static_cast<unsigned long>(left.input), static_cast<unsigned long>(left.output),
                detail.c_str());
    std::fflush(stdout);
    failures += !ok;
    console_driver::SetModes(console_input, console_output, kUserModes);
  }
  return failures;
}

// The fatal-exit probe: the tool's console set-up, then its fatal way out (status 255).
std::string fatal_probe;

// Waits for a copy that an interrupt ends; killed, and so failed, when it does not end.
void AwaitInterrupted(Copy& copy) {
  if (WaitForSingleObject(copy.process.hProcess, 10000) == WAIT_TIMEOUT) {
    TerminateProcess(copy.process.hProcess, 1234);
  }
  copy.status = console_driver::WaitFor(copy.process);
  copy.ended = true;
}

// Runs a program to its end in this console while a list reads, and checks its status.
bool RunBesideList(const std::string& what, const std::string& arguments, HANDLE output,
                   DWORD expected, std::string* detail) {
  Copy list;
  bool set_up = StartAndSetUp(list, kPairs[0].list);
  PROCESS_INFORMATION process;
  bool started = console_driver::StartWithHandles(what, arguments, console_input, output,
                                                  console_output, &process);
  DWORD status = started ? console_driver::WaitFor(process) : 1234;
  End(list);
  if (status != expected) {
    *detail += "; the run beside the list ended with " + std::to_string(status);
  }
  return Answered(list, detail) && set_up && status == expected;
}

// A run whose output is lost (nobody reads its pipe): status 1.
bool LostOutput(std::string* detail) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&reader, &writer, &inherit, 0)) return false;
  CloseHandle(reader);
  bool ok = RunBesideList(program, "/b 192.168.0.1", writer, 1, detail);
  CloseHandle(writer);
  return ok;
}

bool FatalExit(std::string* detail) {
  return RunBesideList(fatal_probe, "", console_output, 255, detail);
}

// Ctrl+C typed at the console goes to every program on it: it ends the list, whose handler is
// gone, and a single run goes on.
bool Interrupt(const Kind* first, const Kind* second, std::string* detail) {
  Copy copies[2];
  bool set_up =
      StartAndSetUp(copies[0], *first) && (second == nullptr || StartAndSetUp(copies[1], *second));
  Sleep(50);
  GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  bool ok = set_up;
  for (Copy& copy : copies) {
    if (!copy.started) continue;
    if (copy.kind->list) {
      AwaitInterrupted(copy);
      if (copy.status == 1234) {
        ok = false;
        *detail += "; the list did not end on Ctrl+C";
      }
    } else {
      End(copy);
      ok = Answered(copy, detail) && ok;
    }
  }
  return ok;
}

bool InterruptAlone(std::string* detail) { return Interrupt(&kPairs[0].list, nullptr, detail); }

bool InterruptListFirst(std::string* detail) {
  return Interrupt(&kPairs[0].list, &kPairs[0].single, detail);
}

bool InterruptSingleFirst(std::string* detail) {
  return Interrupt(&kPairs[0].single, &kPairs[0].list, detail);
}

// A run whose standard input is no console (a pipe) changes the screen buffer's mode alone; when
// it ends last, after a list, it still puts back the input's, which the list's copy saved.
bool LastWithoutConsoleInput(std::string* detail) {
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  if (!CreatePipe(&reader, &writer, &inherit, 0)) return false;
  Copy list;
  Copy single;
  single.kind = &kPairs[0].single;
  single.to_pipe = true;
  bool set_up = StartAndSetUp(list, kPairs[0].list);
  single.started =
      set_up && single.pipe.Open() &&
      single.pipe.Start(program, single.kind->arguments, reader, console_output, &single.process);
  CloseHandle(reader);
  CloseHandle(writer);
  Sleep(200);
  End(list);
  End(single);
  bool list_answered = Answered(list, detail);
  return Answered(single, detail) && list_answered && set_up;
}

// Ways out of a copy beside a list: each case ends its copies; the modes after it.
struct WayOut {
  const char* what;
  bool (*run)(std::string* detail);
};

const WayOut kWaysOut[] = {
    {"a run whose output is lost (status 1) beside a list", LostOutput},
    {"the fatal way out (status 255) beside a list", FatalExit},
    {"Ctrl+C ends a list", InterruptAlone},
    {"Ctrl+C ends a list that started before a one-address run", InterruptListFirst},
    {"Ctrl+C ends a list that started after a one-address run", InterruptSingleFirst},
    {"a one-address run with no console input ends last, after a list", LastWithoutConsoleInput},
};

BOOL WINAPI KeepRunning(DWORD event) { return event == CTRL_C_EVENT; }

int CheckWaysOut() {
  // The test itself goes on after the Ctrl+C that it sends.
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  int failures = 0;
  for (const WayOut& c : kWaysOut) {
    std::string detail;
    bool answered = c.run(&detail);
    failures += !Report(c.what, answered, detail);
  }
  return failures;
}

int CheckOrders() {
  int failures = 0;
  for (const Pair& pair : kPairs) {
    for (int order = 0; order < 4; ++order) {
      bool single_first = order < 2;
      bool single_ends_first = order % 2 == 0;
      Copy list;
      Copy single;
      const Copy& first = single_first ? single : list;
      bool set_up = StartPair(pair, single_first, list, single);
      Sleep(50);
      End(single_ends_first ? single : list);
      End(single_ends_first ? list : single);
      std::string detail = set_up ? "" : "; a copy's set-up never showed";
      bool list_answered = Answered(list, &detail);
      bool answered = Answered(single, &detail) && list_answered && set_up;
      char what[160];
      std::snprintf(what, sizeof what, "%s: %s starts first, %s ends first", pair.what,
                    first.kind->what, (single_ends_first ? single : list).kind->what);
      failures += !Report(what, answered, detail);
    }
  }

  // Killed in the middle: the other copy, the last, puts the user's modes back.
  const Pair& pair = kPairs[0];
  for (int order = 0; order < 4; ++order) {
    bool single_first = order < 2;
    bool kill_first = order % 2 == 0;
    Copy list;
    Copy single;
    Copy& first = single_first ? single : list;
    Copy& second = single_first ? list : single;
    bool set_up = StartPair(pair, single_first, list, single);
    Sleep(50);
    Copy& killed = kill_first ? first : second;
    Copy& other = kill_first ? second : first;
    Kill(killed);
    End(other);
    std::string detail = set_up ? "" : "; a copy's set-up never showed";
    bool answered = Answered(other, &detail) && set_up;
    char what[160];
    std::snprintf(what, sizeof what, "%s starts first, %s is killed in the middle",
                  first.kind->what, killed.kind->what);
    failures += !Report(what, answered, detail);
  }
  failures += CheckLeftRecords();
  failures += CheckWaysOut();
  return failures == 0 ? 0 : 1;
}

// Every kind of copy that the mix draws from.
const Kind kMixKinds[] = {
    {"a list", "/b -", true, "1.2.3.4", ""},
    {"a /r list", "/b /r -", true, "16909060", ""},
    {"a /c list", "/b /c -", true, "1.2.3.0/24", ""},
    {"a single run", "/b 192.168.0.1", false, "", "3232235521\r\n"},
    {"a /r run", "/b /r 3232235521", false, "", "192.168.0.1\r\n"},
    {"a /c run", "/b /c 10.0.0.0/8", false, "", "167772160 184549375\r\n"},
    {"a banner run", "192.168.0.1", false, "", "3232235521\r\n"},
};
constexpr int kMixKindCount = sizeof kMixKinds / sizeof kMixKinds[0];

// A small fixed generator, so that a failing mix can be run again as it was.
unsigned mix_state = 29;
int Draw(int below) {
  mix_state = mix_state * 1103515245u + 12345u;
  return static_cast<int>((mix_state >> 16) % static_cast<unsigned>(below));
}

int CheckMix(int groups) {
  DWORD began = GetTickCount();
  int changed = 0;
  int unanswered = 0;
  for (int group = 0; group < groups; ++group) {
    int size = 2 + Draw(2);
    Copy copies[3];
    std::string started;  // the group as it was started, for the report
    for (int i = 0; i < size; ++i) {
      DWORD apart = i > 0 ? static_cast<DWORD>(Draw(26)) : 0;
      Sleep(apart);
      const Kind& kind = kMixKinds[Draw(kMixKindCount)];
      Start(copies[i], kind, !kind.list && Draw(2) == 0);
      started += (i > 0 ? ", " + std::to_string(apart) + " ms later " : "") + kind.what +
                 (copies[i].to_pipe ? " to a slow pipe" : "");
    }
    Sleep(static_cast<DWORD>(Draw(26)));
    for (int i = 0; i < size; ++i) {
      if (copies[i].kind->list) TypeListEnd(*copies[i].kind);
    }
    for (int i = 0; i < size; ++i) End(copies[i], false);
    std::string detail;
    bool answered = true;
    for (int i = 0; i < size; ++i) answered = Answered(copies[i], &detail) && answered;
    Modes left = ModesOf(console_input, console_output);
    if (!(left == kUserModes) || !answered) {
      changed += !(left == kUserModes);
      unanswered += !answered;
      std::printf("FAIL group %d (%s): input 0x%lX, output 0x%lX left%s\n", group, started.c_str(),
                  static_cast<unsigned long>(left.input), static_cast<unsigned long>(left.output),
                  detail.c_str());
      console_driver::SetModes(console_input, console_output, kUserModes);
    }
    // Lines typed for a list that another list took are still there: dropped before the next.
    FlushConsoleInputBuffer(console_input);
  }
  std::printf(
      "%s %d of %d groups of copies left the console's modes changed, %d had a copy that "
      "did not answer (%lu ms; Ctrl+Z typed again %d times)\n",
      changed + unanswered == 0 ? "ok  " : "FAIL", changed, groups, unanswered,
      static_cast<unsigned long>(GetTickCount() - began), ctrl_z_again);
  std::fflush(stdout);
  return changed + unanswered == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--wait") == 0) {
    Sleep(30000);
    return 0;
  }
  if (argc < 3) {
    std::printf(
        "usage: console_copies_test --orders Tavrix.exe fatal_exit_probe.exe | "
        "--mix Tavrix.exe N\n");
    return 2;
  }
  program = argv[2];
  if (!console_driver::OpenConsole(kUserModes, &console_input, &console_output)) return 1;
  if (std::strcmp(argv[1], "--orders") == 0 && argc > 3) {
    fatal_probe = argv[3];
    return CheckOrders();
  }
  if (std::strcmp(argv[1], "--mix") == 0 && argc > 3) return CheckMix(std::atoi(argv[3]));
  return 2;
}
