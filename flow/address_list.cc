#include "flow/address_list.h"

#include <memory>

#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "flow/file_list.h"
#include "flow/list_lines.h"

namespace tavrix {

namespace {

// One pipe's worth a read; the output block takes a whole read's lines in the common case.
constexpr std::size_t kReadBlock = std::size_t{1} << 16;
constexpr std::size_t kOutputBlock = std::size_t{1} << 16;

// Writes the output lines held back; false when the write failed.
bool WriteOutput(ListLines& lines) {
  const std::size_t count = lines.pending;
  lines.pending = 0;
  return StdoutBlock(lines.output.get(), count);
}

}  // namespace

ListOutcome RunAddressList(const ModeRow& mode, OutputForm form) {
  ListOutcome outcome = {true, false};
  if (RunFileList(mode, form, &outcome, FileUnitOf(mode))) return outcome;
  ListLines lines;
  StartListLines(lines, mode, form, kOutputBlock, WriteOutput, nullptr);
  std::unique_ptr<char[]> input = std::make_unique_for_overwrite<char[]>(kReadBlock);
  for (;;) {
    std::size_t got = StdinRead(input.get(), kReadBlock);
    if (got == 0) break;
    if (!PutListBytes(lines, input.get(), input.get() + got) || !HandOnOutput(lines)) {
      return OutcomeOf(lines);
    }
  }
  // The last line without an LF counts, unless a failed read cut it.
  if (!StdinFailed() && !PutUnendedLine(lines)) return OutcomeOf(lines);
  HandOnOutput(lines);
  return OutcomeOf(lines);
}

}  // namespace tavrix
