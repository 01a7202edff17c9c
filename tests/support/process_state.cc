/*
 * Clears each process-wide record through its own call or assignment, so that one case's leftovers
 * cannot reach the next.
 */
#include "tests/support/process_state.h"

#include "console/command_line.h"
#include "console/display.h"
#include "console/host_state.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "tests/support/memory_console.h"

void ResetProcessState() {
  memcon::Reset();
  tavrix::host_state = {};
  tavrix::UseCommandTail(nullptr);
  tavrix::ResetDisplayState();
  tavrix::ResetStdoutLost();
  tavrix::ResetStdin();
}

// The reset comes first because it empties the host state, which would drop the two handles stored
// here.
void ResetWithRedirectedStreams() {
  ResetProcessState();
  memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  tavrix::host_state.input_handle = memcon::StdInput();
  tavrix::host_state.output_handle = memcon::StdOutput();
}
