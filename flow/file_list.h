// The list from a regular file on all processors: the file cut into units at line ends, each
// converted on a thread of its own, the output written in order.
#pragma once

#include <cstddef>

#include "flow/list_lines.h"
#include "flow/mode.h"

namespace tavrix {

// The input bytes of a unit: lines that start within it are its own. A mode whose output lines
// are longer than a dotted address's takes smaller units, down to kLeastFileUnit, since a unit's
// output grows with them: a range's 62 blocks or a dialect line can be 50 times the line read.
inline constexpr std::size_t kFileUnit = std::size_t{1} << 17;
inline constexpr std::size_t kLeastFileUnit = std::size_t{1} << 15;

// The unit of a list in `mode`: kFileUnit scaled down by its longest output line.
std::size_t FileUnitOf(const ModeRow& mode);

// Runs the list in `mode` and output `form` when standard input is a regular file that holds more
// than one unit and the process may run on more than one processor: its output is byte for byte
// the stream's (RunAddressList's), and a failed write or read ends it as there; *`outcome` says
// whether every line converted was valid, and whether one's output asked for status 2 by itself.
// Gives false, having read and written nothing, when it does not run. `unit` is FileUnitOf(mode)
// but in tests.
bool RunFileList(const ModeRow& mode, OutputForm form, ListOutcome* outcome, std::size_t unit);

}  // namespace tavrix
