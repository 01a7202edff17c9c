// Copies of Tavrix.exe that overlap on one console, as commands started together or in the
// background do, and the console's modes after them: the user's, whatever the order.
//
//   console_copies_test --orders Tavrix.exe
//     a list typed at the console beside a one-address run whose standard output is a slow pipe,
//     in the four orders of start and end, for the address, /r, /c and a banner run; then copies
//     killed in the middle (TerminateProcess).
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
  copy.status = console_driver::WaitFor(copy.process, 10000);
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

int CheckOrders() {
  int failures = 0;
  for (const Pair& pair : kPairs) {
    for (int order = 0; order < 4; ++order) {
      bool single_first = order < 2;
      bool single_ends_first = order % 2 == 0;
      Copy list;
      Copy single;
      Copy& first = single_first ? single : list;
      Copy& second = single_first ? list : single;
      bool set_up = StartAndSetUp(first, single_first ? pair.single : pair.list) &&
                    StartAndSetUp(second, single_first ? pair.list : pair.single);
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
    bool set_up = StartAndSetUp(first, single_first ? pair.single : pair.list) &&
                  StartAndSetUp(second, single_first ? pair.list : pair.single);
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
    for (int i = 0; i < size; ++i) {
      if (i > 0) Sleep(static_cast<DWORD>(Draw(26)));
      const Kind& kind = kMixKinds[Draw(kMixKindCount)];
      Start(copies[i], kind, !kind.list && Draw(2) == 0);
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
      std::printf("FAIL group %d: input 0x%lX, output 0x%lX left%s\n", group,
                  static_cast<unsigned long>(left.input), static_cast<unsigned long>(left.output),
                  detail.c_str());
      console_driver::SetModes(console_input, console_output, kUserModes);
    }
    // Lines typed for a list that another list took are still there: dropped before the next.
    FlushConsoleInputBuffer(console_input);
  }
  std::printf(
      "%s %d of %d groups of copies left the console's modes changed, %d had a copy that "
      "did not answer (%lu ms)\n",
      changed + unanswered == 0 ? "ok  " : "FAIL", changed, groups, unanswered,
      static_cast<unsigned long>(GetTickCount() - began));
  std::fflush(stdout);
  return changed + unanswered == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: console_copies_test --orders Tavrix.exe | --mix Tavrix.exe N\n");
    return 2;
  }
  program = argv[2];
  if (!console_driver::OpenConsole(kUserModes, &console_input, &console_output)) return 1;
  if (std::strcmp(argv[1], "--orders") == 0) return CheckOrders();
  if (std::strcmp(argv[1], "--mix") == 0 && argc > 3) return CheckMix(std::atoi(argv[3]));
  return 2;
}
