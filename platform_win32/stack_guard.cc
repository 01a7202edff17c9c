// The stack protector's run-time support in Tavrix.exe. The compiler's checks call these two by
// the names that GCC's code uses; Debian's mingw-w64 has them only in libssp, which would import
// ADVAPI32 for its random canary. The canary here is mixed, before main runs, from the clocks,
// the process and thread ids and the stack's randomised address, as Windows compilers make
// theirs.
#include <windows.h>

#include <cstdint>

extern "C" {

// The value that every protected frame holds below its return address.
std::uintptr_t __stack_chk_guard = 0x2B992DDFu;

// A protected frame found overwritten: the process ends at once, as Windows ends one whose
// security cookie was overwritten.
[[noreturn]] void __stack_chk_fail() {
  ::TerminateProcess(::GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  __builtin_trap();
}

}  // extern "C"

namespace {

// Runs among the C run-time's constructors, before any protected frame of ours that it could
// outlive; itself unprotected, since the canary changes under it.
__attribute__((constructor, no_stack_protector)) void SetStackGuard() {
  FILETIME now = {};
  ::GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter = {};
  ::QueryPerformanceCounter(&counter);
  std::uintptr_t mixed = now.dwLowDateTime ^ now.dwHighDateTime;
  mixed ^= ::GetCurrentProcessId() << 16 ^ ::GetCurrentThreadId();
  mixed ^= ::GetTickCount();
  mixed ^=
      static_cast<std::uintptr_t>(counter.LowPart) ^ static_cast<std::uintptr_t>(counter.HighPart);
  mixed ^= reinterpret_cast<std::uintptr_t>(&mixed);
  // A zero byte first stops a string overrun from copying the canary over itself.
  __stack_chk_guard = mixed & ~std::uintptr_t{0xFF};
}

}  // namespace
