// Starts Tavrix.exe the way a parent program does, with STARTF_USESTDHANDLES and a pipe of its
// own as the child's standard output, and checks what arrives in the pipe and the exit status.
// Run it from the directory that holds Tavrix.exe (or give its path as the one argument); it
// prints one line per case and exits with 0 when every case passed.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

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
    {"abc", false, "", 0},
    {"0.0.0.0", false, "", 0},
    {"/?", false, "", 0},
    {"", false, "", 0},
    {"/b", false, "", 0},
    // Nobody reads the pipe: the number is lost, and the exit status says so.
    {"/b 192.168.0.1", true, "", 1},
};

}  // namespace

int main(int argc, char** argv) {
  std::string program = argc > 1 ? argv[1] : "Tavrix.exe";
  if (argc <= 1) {
    // Tavrix.exe beside this launcher.
    char path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string own(path, length);
    std::string::size_type slash = own.find_last_of("\\/");
    if (slash != std::string::npos) program = own.substr(0, slash + 1) + "Tavrix.exe";
  }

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
