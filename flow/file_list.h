// The list from a regular file on all processors: the file cut into units at line ends, each
// converted on a thread of its own, the output written in order.
#pragma once

#include <cstddef>

#include "flow/mode.h"

namespace tavrix {

// The input bytes of a unit: lines that start within it are its own.
inline constexpr std::size_t kFileUnit = std::size_t{1} << 17;

// Runs the list in `mode` and output `form` when standard input is a regular file that holds more
// than one unit and the process may run on more than one processor: its output is byte for byte
// the stream's (RunAddressList's), and a failed write or read ends it as there; *`all_valid`
// says whether every line converted was valid. Gives false, having read and written nothing,
// when it does not run. `unit` is kFileUnit but in tests.
bool RunFileList(const ModeRow& mode, OutputForm form, bool* all_valid,
                 std::size_t unit = kFileUnit);

}  // namespace tavrix
