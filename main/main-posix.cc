// The POSIX process starts here: main sets the one signal disposition that must hold before any
// write, hands its arguments to the POSIX layer and goes to the tool's own entry. Memory
// exhaustion or a text too long for a string, wherever it happens, ends the process with the
// fatal status, writing nothing.
#include <signal.h>

#include <exception>

#include "console/fatal_failure.h"
#include "platform_posix/command_line.h"
#include "startup/program_entry.h"

namespace {

// A closed pipe must be a failed write that the tool reports, not a killed process.
void IgnoreBrokenPipes() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  IgnoreBrokenPipes();
  std::set_terminate(tavrix::FatalFailure);
  try {
    posix::UseArguments(argc, argv);
    tavrix::ProgramEntry();
  } catch (...) {
    tavrix::FatalFailure();
  }
}
