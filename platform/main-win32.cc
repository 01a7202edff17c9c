// The Windows process: the C run-time's own start-up runs first (global constructors, thread-local
// storage callbacks, relocations), then main hands over to the tool's entry at once. Memory
// exhaustion or a text too long for a string, wherever it happens, ends the process with the
// fatal status, writing nothing.
#include <exception>

#include "host/program_entry.h"

int main() {
  std::set_terminate(FatalFailure);
  try {
    ProgramEntry();
  } catch (...) {
    FatalFailure();
  }
}
