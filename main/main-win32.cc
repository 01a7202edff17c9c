// The Windows process: the C run-time's own start-up runs first (global constructors, thread-local
// storage callbacks, relocations); main then restricts the DLL search and loads the system
// libraries before anything else, and hands over to the tool's entry. Memory exhaustion or a text
// too long for a string, wherever it happens, ends the process with the fatal status, writing
// nothing.
#include <exception>

#include "console/fatal_failure.h"
#include "platform_win32/system_libraries.h"
#include "startup/program_entry.h"

int main() {
  LoadSystemLibraries();
  std::set_terminate(tavrix::FatalFailure);
  try {
    tavrix::ProgramEntry();
  } catch (...) {
    tavrix::FatalFailure();
  }
}
