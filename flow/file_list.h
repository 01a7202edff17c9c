// The list from a regular file on all processors: the file cut into units at line ends, each
// converted on a thread of its own, the output written in order.
#pragma once

#include <cstddef>

#include "flow/list_lines.h"
#include "flow/mode.h"

namespace tavrix {

// The input bytes of a unit: lines that start within it are its own.
inline constexpr std::size_t kFileUnit = std::size_t{1} << 17;

// Runs the list in `mode` and output `form` when standard input is a regular file that holds more
// than one unit and the process may run on more than one processor: its output is byte for byte
// the stream's (RunAddressList's), and a failed write or read ends it as there; *`outcome` says
// whether every line converted was valid, and whether one's output asked for status 2 by itself.
// Gives false, having read and written nothing, when it does not run. `unit` is kFileUnit but in
// tests.
bool RunFileList(const ModeRow& mode, OutputForm form, ListOutcome* outcome,
                 std::size_t unit = kFileUnit);

}  // namespace tavrix
