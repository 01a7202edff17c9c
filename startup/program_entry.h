// The start and the end of the process.
#pragma once

#include "platform/platform.h"

namespace tavrix {

// The process entry: start-up in its fixed order, one RunConverter, the exit sequence.
[[noreturn]] void WINAPI ProgramEntry();

}  // namespace tavrix
