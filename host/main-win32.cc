// The Windows process: the C run-time's own start-up runs first (global constructors, thread-local
// storage callbacks, relocations), then main hands over to the tool's entry at once.
#include <cstdlib>
#include <new>
#include <string>

#include "host/platform.h"
#include "host/program_entry.h"

int main() { ProgramEntry(); }

// The tool is built without exceptions. The run-time library's error paths (a Text longer than a
// string can hold, memory that cannot be had) end the process with the fatal status instead of
// unwinding; this also keeps the exception machinery, some 200 KiB, out of the executable.
namespace {

constexpr UINT kFatalStatus = 255;

[[noreturn]] void RuntimeFailure() { os::ExitProcess(kFatalStatus); }

}  // namespace

void* operator new(std::size_t bytes) {
  void* memory = std::malloc(bytes == 0 ? 1 : bytes);
  if (memory == nullptr) RuntimeFailure();
  return memory;
}

void* operator new[](std::size_t bytes) { return operator new(bytes); }

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

// The whole set that the library keeps in one object, so that no call pulls that object in.
namespace std {

void __throw_bad_exception() { RuntimeFailure(); }
void __throw_bad_alloc() { RuntimeFailure(); }
void __throw_bad_array_new_length() { RuntimeFailure(); }
void __throw_bad_cast() { RuntimeFailure(); }
void __throw_bad_typeid() { RuntimeFailure(); }
void __throw_logic_error(const char*) { RuntimeFailure(); }
void __throw_domain_error(const char*) { RuntimeFailure(); }
void __throw_invalid_argument(const char*) { RuntimeFailure(); }
void __throw_length_error(const char*) { RuntimeFailure(); }
void __throw_out_of_range(const char*) { RuntimeFailure(); }
void __throw_out_of_range_fmt(const char*, ...) { RuntimeFailure(); }
void __throw_runtime_error(const char*) { RuntimeFailure(); }
void __throw_range_error(const char*) { RuntimeFailure(); }
void __throw_overflow_error(const char*) { RuntimeFailure(); }
void __throw_underflow_error(const char*) { RuntimeFailure(); }

}  // namespace std
