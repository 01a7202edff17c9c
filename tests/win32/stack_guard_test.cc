// The stack protector in the Windows build: its canary is set at run time, differs from run to
// run, and an overwritten frame ends the process with STATUS_STACK_BUFFER_OVERRUN.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

int failures = 0;

void Expect(const char* what, bool ok) {
  if (!ok) ++failures;
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
}

// Writes past the end of a local array, as an unchecked copy would: a protected frame.
__attribute__((noinline)) int Overrun(std::size_t count) {
  char buffer[16];
  volatile char* at = buffer;
  for (std::size_t i = 0; i < count; ++i) at[i] = 'x';
  return buffer[0];
}

// Runs this program again with an argument; its exit status and what it printed.
DWORD RunSelf(const char* argument, std::string* printed) {
  char self[MAX_PATH];
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string line = std::string("\"") + self + "\" " + argument;
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  CreatePipe(&read_end, &write_end, &inherit, 0);
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process = {};
  DWORD status = 0xFFFFFFFFu;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                     &process)) {
    CloseHandle(write_end);
    write_end = nullptr;
    char bytes[256];
    DWORD got = 0;
    while (ReadFile(read_end, bytes, sizeof bytes, &got, nullptr) && got > 0) {
      printed->append(bytes, got);
    }
    WaitForSingleObject(process.hProcess, 30000);
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
  }
  if (write_end != nullptr) CloseHandle(write_end);
  CloseHandle(read_end);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--overrun") == 0) return Overrun(64);
  if (argc > 1 && std::strcmp(argv[1], "--guard") == 0) {
    std::printf("%08lX", static_cast<unsigned long>(__stack_chk_guard));
    return 0;
  }

  Expect("a frame within its bounds returns", Overrun(8) == 'x');
  Expect("the canary is no longer the value the program was linked with",
         __stack_chk_guard != 0x2B992DDFu);
  std::string printed;
  Expect("an overwritten frame ends the process with STATUS_STACK_BUFFER_OVERRUN",
         RunSelf("--overrun", &printed) == STATUS_STACK_BUFFER_OVERRUN);
  std::string first, second;
  RunSelf("--guard", &first);
  Sleep(20);
  RunSelf("--guard", &second);
  Expect("two runs have different canaries", !first.empty() && first != second);
  return failures == 0 ? 0 : 1;
}
