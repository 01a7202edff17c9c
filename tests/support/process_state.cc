/*
 * Resets the in-memory console, then the tool's own state, which would otherwise carry over
 * between cases.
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
  // Assigns the whole object, so no field keeps the previous case's value.
  tavrix::host_state = {};
  tavrix::UseCommandTail(nullptr);
  tavrix::ResetDisplayState();
  tavrix::ResetStdoutLost();
  tavrix::ResetStdin();
}
