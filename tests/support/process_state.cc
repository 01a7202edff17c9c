#include "tests/support/process_state.h"

#include "console/command_line.h"
#include "console/display.h"
#include "console/host_state.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "tests/support/memory_console.h"

void ResetProcessState() {
  memcon::Reset();
  host_state = {};
  UseCommandTail(nullptr);
  ResetDisplayState();
  ResetStdoutLost();
  ResetStdin();
}
