// Sets up the console as Tavrix.exe does, then plays a second program on the same console that
// sets modes of its own while the first runs (a second copy ending first, putting back what it
// found); then ends as Tavrix.exe does. The modes that the other program set must be left.
#include <windows.h>

#include "console/console_setup.h"
#include "platform/platform.h"
#include "platform_win32/system_libraries.h"

int main() {
  LoadSystemLibraries();
  tavrix::SetUpConsole();
  ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE),
                   ENABLE_PROCESSED_INPUT | ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT);
  ::SetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), ENABLE_PROCESSED_OUTPUT);
  os::ExitProcess(0);
}
