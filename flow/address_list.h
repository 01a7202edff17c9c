// The list: standard input read as lines, each converted in the run's mode, one output line for
// each.
#pragma once

#include <cstddef>

#include "flow/list_lines.h"
#include "flow/mode.h"

namespace tavrix {

// The operand that asks for the list instead of naming one.
inline constexpr char kListAddress[] = "-";

// Reads standard input to its end as lines (LF ends a line, a CR right before it is dropped, a
// last line without LF counts) and writes for each what the mode makes of it in the output form
// (PutConverted: a number, a dotted address, a block's two numbers, a range's blocks), or an empty
// line for an invalid one, with the platform's line end. The lines' framing is the same in every
// mode. Output goes out in large blocks, and all that was converted goes out before the next read
// waits. A failed write ends it at once, reading no more; a failed read ends it after what was
// converted is written (the line that the failure cut is not converted). Gives whether every line
// converted was valid, and whether one's output asked for status 2 by itself.
ListOutcome RunAddressList(const ModeRow& mode = AddressMode(), OutputForm form = OutputForm::kOwn);

}  // namespace tavrix
