// Sets up the console as Tavrix.exe does, then ends through the fatal path (exit status 255), so
// that the launcher can check that the console's modes come back on that way out too.
#include "console/console_setup.h"
#include "console/fatal_failure.h"
#include "platform_win32/system_libraries.h"

int main() {
  LoadSystemLibraries();
  tavrix::SetUpConsole();
  tavrix::FatalFailure();
}
