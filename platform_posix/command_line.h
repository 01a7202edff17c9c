// The command line of a POSIX process, rebuilt in the Windows form from its arguments.
#pragma once

#include "base/text.h"

namespace posix {

// The line for these arguments: the program's name (in double quotes when it holds a blank or a
// control byte, its own double quotes dropped), then each argument after one blank, an empty one
// or one that holds a blank wrapped in double quotes.
tavrix::Text CommandLineOf(int argc, const char* const* argv);

// Makes the line for main's arguments the one that GetCommandLineA gives from now on.
void UseArguments(int argc, const char* const* argv);

}  // namespace posix
