// Starts Tavrix.exe the way a parent program does, with STARTF_USESTDHANDLES and a pipe of its
// own as the child's standard output, and checks what arrives in the pipe and the exit status.
// Run it from the directory that holds Tavrix.exe (or give its path as the one argument); it
// prints one line per case and exits with 0 when every case passed.
//
// With --console-modes first (launcher --console-modes Tavrix.exe fatal_exit_probe.exe), it runs
// in a console of its own instead (a terminal under wine): it sets known modes on the console's
// input and screen buffer, runs Tavrix.exe in that console with each of a few command lines, and
// the probe that ends through the fatal path, and checks that the modes read back unchanged after
// every run. For the list mode it first types lines into the console's input: the lines must echo
// and edit as usual, be answered on the screen, and a Ctrl+Z line must end the list. With
// --mode-pairs Tavrix.exe N, it starts N pairs of copies together in its console instead, and
// checks the modes after each pair; with --mode-turn Tavrix.exe, it holds the console's turn
// while a copy starts, which must wait for it.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "console_driver.h"

namespace {

using console_driver::RunInConsole;
using console_driver::ShownOnARow;
using console_driver::StartInConsole;
using console_driver::Type;
using console_driver::WaitFor;

struct Outcome {
  bool started;
  std::string output;  // every byte the child wrote to the pipe
  DWORD status;
};

// Runs the program with the arguments; the child's standard output is the write end of a new
// pipe. When close_reader is set, the read end is closed before the child starts, so every
// write the child makes fails.
Outcome Run(const std::string& program, const std::string& arguments, bool close_reader) {
  Outcome outcome = {false, std::string(), 0};
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE reader = nullptr;
  HANDLE writer = nullptr;
  if (!CreatePipe(&reader, &writer, &inherit, 0)) return outcome;
  SetHandleInformation(reader, HANDLE_FLAG_INHERIT, 0);
  if (close_reader) {
    CloseHandle(reader);
    reader = nullptr;
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = writer;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

  std::string command_line = "\"" + program + "\" " + arguments;
  PROCESS_INFORMATION process = {};
  BOOL started = CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                                nullptr, nullptr, &startup, &process);
  CloseHandle(writer);  // the child holds the only write end now: end of data when it exits
  if (started) {
    outcome.started = true;
    if (reader != nullptr) {
      char buffer[256];
      DWORD got = 0;
      while (ReadFile(reader, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        outcome.output.append(buffer, got);
      }
    }
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &outcome.status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  if (reader != nullptr) CloseHandle(reader);
  return outcome;
}

// The bytes with CR and LF spelled out, for the report.
std::string Shown(const std::string& bytes) {
  std::string shown;
  for (char c : bytes) {
    if (c == '\r') {
      shown += "\\r";
    } else if (c == '\n') {
      shown += "\\n";
    } else {
      shown += c;
    }
  }
  return shown;
}

struct Case {
  const char* arguments;
  bool close_reader;
  const char* expected_output;
  DWORD expected_status;
};

const Case kCases[] = {
    {"192.168.0.1", false, "3232235521\r\n", 0},
    {"/b 255.255.255.255", false, "4294967295\r\n", 0},
    {"\"/B\" 10.0.0.1 192.168.0.1", false, "167772161\r\n", 0},
    // As typed at cmd or in a batch file, where an unquoted & would end the command.
    {"/b \"&HC0.&HA8.0.1\"", false, "3232235521\r\n", 0},
    {"abc", false, "", 0},
    {"0.0.0.0", false, "", 0},
    {"/?", false, "", 0},
    {"", false, "", 0},
    {"/b", false, "", 0},
    // Nobody reads the pipe: the number is lost, and the exit status says so.
    {"/b 192.168.0.1", true, "", 1},
};

// Known modes, unlike both the console's defaults and what Tavrix.exe sets during its run (input
// 0, output 3): echo, line input, processed input and insert mode on the input; processed output
// and virtual-terminal processing, without wrap, on the screen buffer.
constexpr DWORD kKnownInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                  ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS;
constexpr DWORD kKnownOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
// The modes that the overlap probe sets as another program on the console, during its run.
constexpr DWORD kOtherInputMode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
constexpr DWORD kOtherOutputMode = ENABLE_PROCESSED_OUTPUT;

// Opens this console's input and screen buffer, inheritable, and sets the known modes on them;
// false when that cannot be done.
bool KnownConsole(HANDLE* input, HANDLE* output) {
  return console_driver::OpenConsole({kKnownInputMode, kKnownOutputMode}, input, output);
}

// Starts pairs of copies of the program in this console, the second 0 to 25 ms after the first,
// as two commands started together do, and counts the pairs after which the console's modes are
// not the ones it had.
int CheckModePairs(const std::string& program, int pairs) {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  if (!KnownConsole(&input, &output)) return 1;
  int changed = 0;
  for (int pair = 0; pair < pairs; ++pair) {
    PROCESS_INFORMATION first;
    PROCESS_INFORMATION second;
    bool started = StartInConsole(program, "/b", input, output, &first);
    Sleep(static_cast<DWORD>(pair % 26));
    started = StartInConsole(program, "/b", input, output, &second) && started;
    if (!started) {
      std::printf("FAIL the program did not start\n");
      return 1;
    }
    WaitFor(first);
    WaitFor(second);
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    GetConsoleMode(input, &input_mode);
    GetConsoleMode(output, &output_mode);
    if (input_mode != kKnownInputMode || output_mode != kKnownOutputMode) {
      ++changed;
      SetConsoleMode(input, kKnownInputMode);
      SetConsoleMode(output, kKnownOutputMode);
    }
  }
  std::printf("%s %d of %d pairs started together left the console's modes changed\n",
              changed == 0 ? "ok  " : "FAIL", changed, pairs);
  std::fflush(stdout);
  return changed == 0 ? 0 : 1;
}

// Holds the turn that copies of the tool on this console take around saving and restoring the
// modes (the named mutex of the console) while a copy starts: the copy must wait for it, leaving
// the modes alone meanwhile, and end once it is given back, with the modes as they were.
int CheckModeTurn(const std::string& program) {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  if (!KnownConsole(&input, &output)) return 1;
  wchar_t name[48];
  std::swprintf(name, 48, L"Local\\Tavrix-console-modes-%08lx",
                static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(GetConsoleWindow())));
  HANDLE turn = CreateMutexW(nullptr, TRUE, name);
  PROCESS_INFORMATION process;
  if (turn == nullptr || !StartInConsole(program, "/b", input, output, &process)) {
    std::printf("FAIL no turn to hold, or the program did not start\n");
    return 1;
  }
  bool waited = WaitForSingleObject(process.hProcess, 700) == WAIT_TIMEOUT;
  DWORD input_mode = 0;
  GetConsoleMode(input, &input_mode);
  bool untouched = input_mode == kKnownInputMode;
  ReleaseMutex(turn);
  DWORD status = WaitFor(process);
  DWORD output_mode = 0;
  GetConsoleMode(input, &input_mode);
  GetConsoleMode(output, &output_mode);
  bool passed = waited && untouched && status == 0 && input_mode == kKnownInputMode &&
                output_mode == kKnownOutputMode;
  std::printf(
      "%s a copy waits for the console's turn (waited %d, modes untouched meanwhile %d), "
      "status %lu, input mode 0x%lX, output mode 0x%lX after it\n",
      passed ? "ok  " : "FAIL", waited, untouched, static_cast<unsigned long>(status),
      static_cast<unsigned long>(input_mode), static_cast<unsigned long>(output_mode));
  std::fflush(stdout);
  CloseHandle(turn);
  return passed ? 0 : 1;
}

int CheckConsoleModes(const std::string& program, const std::string& fatal_probe) {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  if (!KnownConsole(&input, &output)) return 1;
  DWORD input_mode = 0;
  DWORD output_mode = 0;

  struct ModeCase {
    const char* what;
    const std::string& program;
    const char* arguments;
    DWORD expected_status;
    const char* typed;  // keys typed for the run, and the rows that the screen must then show
    const char* shown[2];
    DWORD expected_input = kKnownInputMode;
    DWORD expected_output = kKnownOutputMode;
  };
  // The overlap probe lies beside the fatal one.
  std::string overlap_probe =
      fatal_probe.substr(0, fatal_probe.find_last_of("\\/") + 1) + "tavrix_mode_overlap_probe.exe";
  const ModeCase cases[] = {
      {"Tavrix.exe", program, "", 0, "", {}},
      {"Tavrix.exe", program, "/b x", 0, "", {}},
      {"Tavrix.exe", program, "/?", 0, "", {}},
      {"Tavrix.exe", program, "/b 192.168.0.1", 0, "", {}},
      // The list typed at the console: 1.2.3.5 edited into 1.2.3.4, then Ctrl+Z and Enter.
      {"Tavrix.exe", program, "/b -", 0, "1.2.3.5\b4\r\x1A\r", {"1.2.3.4", "16909060"}},
      {"the fatal way out", fatal_probe, "", 255, "", {}},
      {"another program's modes, set during the run, are left",
       overlap_probe,
       "",
       0,
       "",
       {},
       kOtherInputMode,
       kOtherOutputMode}};
  int failures = 0;
  for (const ModeCase& c : cases) {
    DWORD status = 1234;
    Type(input, c.typed);
    bool started = RunInConsole(c.program, c.arguments, input, output, &status);
    input_mode = 0;
    output_mode = 0;
    GetConsoleMode(input, &input_mode);
    GetConsoleMode(output, &output_mode);
    bool passed = started && status == c.expected_status && input_mode == c.expected_input &&
                  output_mode == c.expected_output;
    for (const char* row : c.shown) {
      if (row != nullptr && !ShownOnARow(output, row)) {
        passed = false;
        std::printf("FAIL the screen does not show the row \"%s\"\n", row);
      }
    }
    if (!passed) ++failures;
    std::printf("%s %s [%s]: status %lu, input mode 0x%lX, output mode 0x%lX after the run%s\n",
                passed ? "ok  " : "FAIL", c.what, c.arguments, static_cast<unsigned long>(status),
                static_cast<unsigned long>(input_mode), static_cast<unsigned long>(output_mode),
                started ? "" : "; the program did not start");
    // Put them back for the next case, whatever this one left.
    SetConsoleMode(input, kKnownInputMode);
    SetConsoleMode(output, kKnownOutputMode);
  }
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3 && std::strcmp(argv[1], "--mode-pairs") == 0) {
    return CheckModePairs(argv[2], std::atoi(argv[3]));
  }
  if (argc > 2 && std::strcmp(argv[1], "--mode-turn") == 0) return CheckModeTurn(argv[2]);
  bool console_modes = argc > 1 && std::strcmp(argv[1], "--console-modes") == 0;
  if (console_modes) {
    --argc;
    ++argv;
  }
  std::string program = argc > 1 ? argv[1] : "Tavrix.exe";
  if (argc <= 1) {
    // Tavrix.exe beside this launcher.
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string own(path, length);
    std::string::size_type slash = own.find_last_of("\\/");
    if (slash != std::string::npos) program = own.substr(0, slash + 1) + "Tavrix.exe";
  }
  if (console_modes) return CheckConsoleModes(program, argc > 2 ? argv[2] : "fatal_exit_probe.exe");

  int failures = 0;
  for (const Case& c : kCases) {
    Outcome outcome = Run(program, c.arguments, c.close_reader);
    bool passed = outcome.started && outcome.output == c.expected_output &&
                  outcome.status == c.expected_status;
    if (!passed) ++failures;
    std::printf("%s [%s]%s: output \"%s\" status %lu", passed ? "ok  " : "FAIL", c.arguments,
                c.close_reader ? " (reader closed)" : "", Shown(outcome.output).c_str(),
                static_cast<unsigned long>(outcome.status));
    if (!passed) {
      std::printf(" (expected \"%s\" status %lu%s)", Shown(c.expected_output).c_str(),
                  static_cast<unsigned long>(c.expected_status),
                  outcome.started ? "" : "; the program did not start");
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  return failures == 0 ? 0 : 1;
}
