// The command tail (what follows the program's name) and its blank-separated arguments.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tavrix {

// Finds where the tail begins in GetCommandLineA's line and records it with UseCommandTail.
void FindCommandTail();

// Records the tail (NUL-terminated, kept by the caller) in the host state and forgets where the
// scan of an earlier tail stopped.
void UseCommandTail(const char* tail);

// n = 0: the whole tail, unchanged; n >= 1: the n-th argument, a quoted one without its quotes,
// or the empty Text when there is none; n < 0: the empty Text. A call for an argument beyond the
// one that the previous call reached goes on from there, so asking for 1, 2, 3 ... in turn costs
// time linear in the tail; any other call scans from the tail's start. Results never differ.
Text CommandArgument(std::int32_t n);

// The whole tail: CommandArgument(0).
Text CommandTail();

}  // namespace tavrix
