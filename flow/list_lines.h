// The list's lines converted into output lines: the one step that every list driver feeds with the
// bytes that it reads, whatever their source, in the run's mode.
#pragma once

#include <cstddef>
#include <memory>

#include "base/text.h"
#include "flow/mode.h"

namespace tavrix {

// The longest line that is converted, in bytes without its line end: more than any command line
// carries. A longer line is invalid, and is skipped without being held whole.
inline constexpr std::size_t kLongestListLine = std::size_t{1} << 20;

// The output lines of a list not yet handed on, and the start of a line that the end of the bytes
// fed so far cut off. `hand_on` takes the `pending` bytes at `output` (writes them, or passes
// them on) and gives false when that failed; `owner` is its driver's record.
struct ListLines {
  const ModeRow* mode;
  OutputForm form;
  std::unique_ptr<char[]> output;
  std::size_t output_size;  // at least kListOutputRoom
  std::size_t pending;
  bool (*hand_on)(ListLines& lines);
  void* owner;
  Text cut;        // at most kLongestListLine + 1 bytes: the line, and a CR that an LF may follow
  bool overlong;   // the line fed so far is already too long: its bytes are dropped
  bool invalid;    // a line converted so far was not valid
  bool disagreed;  // a line's output asked for status 2 by itself (the mode's `disagrees`)
};

// What a whole list's lines were: all valid or not, and whether one's output asked for status 2
// by itself.
struct ListOutcome {
  bool all_valid;
  bool disagreed;
};

// The outcome of the lines converted so far.
ListOutcome OutcomeOf(const ListLines& lines);

// The least output block that a driver gives: the least batch of the longest output lines.
inline constexpr std::size_t kListOutputRoom = std::size_t{1} << 15;

// Starts the lines of a list in `mode` and output `form`, with an output block of `output_size`
// bytes.
void StartListLines(ListLines& lines, const ModeRow& mode, OutputForm form, std::size_t output_size,
                    bool (*hand_on)(ListLines&), void* owner);

// Converts the lines in the bytes [at, end), the next ones of the list: every line that an LF
// ends, the first one finishing a line cut before, and keeps the bytes after the last LF as a cut
// line. False when a hand-on failed.
bool PutListBytes(ListLines& lines, const char* at, const char* end);

// Converts the cut line, the list's last, which no LF ended (nothing when there is none). False
// when a hand-on failed.
bool PutUnendedLine(ListLines& lines);

// Hands on the output lines held (nothing when there are none); false when that failed.
bool HandOnOutput(ListLines& lines);

}  // namespace tavrix
