// Sets up the console as Tavrix.exe does, then ends through the fatal path (exit status 255), so
// that the launcher can check that the console's modes come back on that way out too.
#include "host/console_setup.h"
#include "host/program_entry.h"
#include "platform/platform-win32.h"

int main() {
  LoadSystemLibraries();
  SetUpConsole();
  FatalFailure();
}
