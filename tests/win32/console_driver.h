// What the console tests' programs share: opening their console with known modes, starting
// programs in it, typing into it, reading its screen back, and a slow pipe for a child's output.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace console_driver {

// Starts the program with the three handles as its standard ones; false when it did not start.
inline bool StartWithHandles(const std::string& program, const std::string& arguments, HANDLE input,
                             HANDLE output, HANDLE error, PROCESS_INFORMATION* process) {
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = error;
  std::string command_line = "\"" + program + "\" " + arguments;
  *process = {};
  return CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, process) != 0;
}

// Starts the program in this console, its three standard handles the console's.
inline bool StartInConsole(const std::string& program, const std::string& arguments, HANDLE input,
                           HANDLE output, PROCESS_INFORMATION* process) {
  return StartWithHandles(program, arguments, input, output, output, process);
}

// Waits for a started program to end and gives its exit status; 1234 when it did not end in
// `wait_ms`.
inline DWORD WaitFor(PROCESS_INFORMATION& process, DWORD wait_ms = 30000) {
  DWORD status = 1234;
  if (WaitForSingleObject(process.hProcess, wait_ms) == WAIT_OBJECT_0) {
    GetExitCodeProcess(process.hProcess, &status);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return status;
}

// Runs the program in this console and waits for it.
inline bool RunInConsole(const std::string& program, const std::string& arguments, HANDLE input,
                         HANDLE output, DWORD* status) {
  PROCESS_INFORMATION process;
  if (!StartInConsole(program, arguments, input, output, &process)) return false;
  *status = WaitFor(process);
  return true;
}

// Puts the keys into the console's input buffer, as if typed; '\b' is Backspace, '\r' Enter.
inline void Type(HANDLE input, const char* keys) {
  for (const char* key = keys; *key != 0; ++key) {
    WORD virtual_key = *key == '\r' ? VK_RETURN : *key == '\b' ? VK_BACK : 0;
    for (BOOL down : {TRUE, FALSE}) {
      INPUT_RECORD record = {};
      record.EventType = KEY_EVENT;
      record.Event.KeyEvent.bKeyDown = down;
      record.Event.KeyEvent.wRepeatCount = 1;
      record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
      record.Event.KeyEvent.uChar.AsciiChar = *key;
      DWORD written = 0;
      WriteConsoleInputA(input, &record, 1, &written);
    }
  }
}

// True when the screen buffer shows the text on a row of its own, at its start.
inline bool ShownOnARow(HANDLE output, const std::string& text) {
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  if (!GetConsoleScreenBufferInfo(output, &info)) return false;
  std::string row(static_cast<std::size_t>(info.dwSize.X), ' ');
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    ReadConsoleOutputCharacterA(output, row.data(), static_cast<DWORD>(row.size()), COORD{0, y},
                                &read);
    if (row.compare(0, text.size(), text) == 0 &&
        row.find_first_not_of(' ', text.size()) == std::string::npos) {
      return true;
    }
  }
  return false;
}

// The console's input and screen buffer modes, read together.
struct Modes {
  DWORD input;
  DWORD output;
  bool operator==(const Modes&) const = default;
};

inline Modes ModesOf(HANDLE input, HANDLE output) {
  Modes modes = {0, 0};
  GetConsoleMode(input, &modes.input);
  GetConsoleMode(output, &modes.output);
  return modes;
}

// Sets both modes; true when the console then holds them.
inline bool SetModes(HANDLE input, HANDLE output, Modes modes) {
  SetConsoleMode(input, modes.input);
  SetConsoleMode(output, modes.output);
  return ModesOf(input, output) == modes;
}

// Opens this console's input and screen buffer, inheritable, and sets the modes on them; false,
// with a line that says so, when that cannot be done.
inline bool OpenConsole(Modes modes, HANDLE* input, HANDLE* output) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  *input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inherit, OPEN_EXISTING, 0, nullptr);
  *output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        &inherit, OPEN_EXISTING, 0, nullptr);
  if (SetModes(*input, *output, modes)) return true;
  Modes got = ModesOf(*input, *output);
  std::printf("FAIL no console whose modes can be set (input 0x%lX, output 0x%lX)\n",
              static_cast<unsigned long>(got.input), static_cast<unsigned long>(got.output));
  return false;
}

// A pipe for a child's standard output that holds its writes back until it is drained: a
// thread of ours first fills it with more than it can hold, so that the child's write waits
// behind that one, as a write to a slow reader does.
class SlowPipe {
 public:
  static constexpr DWORD kFill = 1 << 20;

  // False when the pipe or its filler could not be made.
  bool Open() {
    if (!CreatePipe(&reader_, &writer_, nullptr, 0)) return false;
    filler_ = CreateThread(nullptr, 0, Fill, this, 0, nullptr);
    if (filler_ == nullptr) return false;
    // Full once what it holds stops growing.
    DWORD held = 0;
    for (int i = 0; i < 200; ++i) {
      Sleep(10);
      DWORD now = 0;
      PeekNamedPipe(reader_, nullptr, 0, nullptr, &now, nullptr);
      if (now > 0 && now == held) break;
      held = now;
    }
    return true;
  }

  // Starts the program in this console with the pipe as its standard output. The write end is
  // inherited by this child alone, so that the pipe ends when the child does.
  bool Start(const std::string& program, const std::string& arguments, HANDLE input, HANDLE error,
             PROCESS_INFORMATION* process) {
    HANDLE inherited = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), writer_, GetCurrentProcess(), &inherited, 0, TRUE,
                         DUPLICATE_SAME_ACCESS)) {
      return false;
    }
    bool started = StartWithHandles(program, arguments, input, inherited, error, process);
    CloseHandle(inherited);
    return started;
  }

  // Reads everything until every writer has closed its end: what the child wrote after the
  // filler's bytes.
  std::string Drain() {
    std::string got;
    char buffer[65536];
    DWORD read = 0;
    while (ReadFile(reader_, buffer, sizeof buffer, &read, nullptr) && read > 0) {
      got.append(buffer, read);
    }
    WaitForSingleObject(filler_, 30000);
    std::size_t filled = got.size() < kFill ? got.size() : kFill;
    return got.substr(filled);
  }

  ~SlowPipe() {
    if (reader_ != nullptr) CloseHandle(reader_);  // the filler's write fails, if it waits
    if (filler_ != nullptr) {
      WaitForSingleObject(filler_, 30000);
      CloseHandle(filler_);
    }
  }

 private:
  static DWORD WINAPI Fill(void* pipe_record) {
    SlowPipe* pipe = static_cast<SlowPipe*>(pipe_record);
    std::string bytes(kFill, 'x');
    DWORD written = 0;
    WriteFile(pipe->writer_, bytes.data(), kFill, &written, nullptr);
    CloseHandle(pipe->writer_);  // the child's is then the only write end
    return 0;
  }

  HANDLE reader_ = nullptr;
  HANDLE writer_ = nullptr;
  HANDLE filler_ = nullptr;
};

}  // namespace console_driver
