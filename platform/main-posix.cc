// The POSIX process starts here: main hands its arguments to the POSIX layer and goes to the
// tool's own entry. Memory exhaustion or a text too long for a string, wherever it happens,
// ends the process with the fatal status, writing nothing.
#include <exception>

#include "host/program_entry.h"
#include "platform/command_line-posix.h"

int main(int argc, char** argv) {
  std::set_terminate(FatalFailure);
  try {
    posix::UseArguments(argc, argv);
    ProgramEntry();
  } catch (...) {
    FatalFailure();
  }
}
