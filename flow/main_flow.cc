#include "flow/main_flow.h"

#include <cstddef>

#include "base/exit_status.h"
#include "base/text_ops.h"
#include "console/command_line.h"
#include "console/display.h"
#include "console/stdout_channel.h"
#include "flow/address_list.h"
#include "flow/list_lines.h"
#include "flow/mode.h"
#include "flow/screens.h"
#include "flow/version_text.h"

namespace tavrix {

namespace {

// A help switch anywhere in the tail, searched in this order.
bool HoldsHelpSwitch(const Text& upper_tail) {
  for (const char* help : {"/H", "-H", "/?", "-?"}) {
    if (Search(upper_tail, help) != 0) return true;
  }
  return false;
}

// The operand converted in the mode: its text on standard output, or the mode's message on the
// console, as for a mode word without an operand (empty); "-" reads the list in that mode instead.
// Gives whether the operand (every line of the list) was valid, and whether an output asked for
// status 2 by itself.
ListOutcome ConvertOperand(const ModeRow& mode, OutputForm form, const Text& operand) {
  if (operand == kListAddress) return RunAddressList(mode, form);
  char converted[kLongestConverted];
  const std::size_t length = operand.empty() ? 0 : PutConverted(mode, form, operand, converted);
  if (length == 0) {
    DisplayLine(mode.message);
    return {false, false};
  }
  const Text output(converted, length);
  StdoutLine(output);
  return {true, OutputDisagrees(mode, output)};
}

// Whether the argument, whole and in either case, is the switch "/" or "-" and the letter.
bool IsWholeSwitch(const Text& argument, char letter) {
  return argument.size() == 2 && (argument[0] == '/' || argument[0] == '-') &&
         UpperCase(argument.substr(1))[0] == letter;
}

// The most arguments that an operand takes: a block and its mask, a range's first address, a "-"
// and its last address.
constexpr int kMostOperandParts = 3;

// Whether the operand, of parts arguments so far, takes no more: the list's "-", an operand of a
// mode that takes one argument, one that lacks no part, or one of the most parts.
bool OperandIsWhole(const ModeRow& mode, const Text& operand, int parts) {
  return parts == kMostOperandParts || operand == kListAddress || mode.second_part == nullptr ||
         !mode.second_part->lacks(operand);
}

}  // namespace

std::int32_t RunConverter() {
  Text tail = CommandTail();
  if (tail.empty()) {
    ShowScreen(kBannerScreen);
    return 0;
  }
  if (HoldsHelpSwitch(UpperCase(tail))) {
    ShowScreen(kHelpScreen);
    return 0;
  }

  // The first argument that is no switch is the address, or a mode word whose operand is the next
  // argument that is no switch; an operand that lacks a part takes the next ones too.
  bool no_banner = false;
  OutputForm form = OutputForm::kOwn;
  bool status_on_invalid = false;
  Text address;
  const ModeRow* mode = &AddressMode();
  Text operand;
  int parts = 0;
  bool whole = false;  // the operand takes no more arguments
  for (std::int32_t n = 1;; ++n) {
    Text argument = CommandArgument(n);
    if (argument.empty()) break;
    Text key = RemoveTrailingBlanks(UpperCase(Slice(argument, 1, 2)));
    if (key == "/B" || key == "-B") {
      no_banner = true;
    } else if (IsWholeSwitch(argument, 'D')) {
      form = OutputForm::kDotted;
    } else if (IsWholeSwitch(argument, 'E')) {
      status_on_invalid = true;
    } else if (address.empty()) {
      address = argument;
      mode = &ModeOfWord(address);
      if (mode->letter == 0) {
        operand = address;
        parts = 1;
        whole = true;
      }
    } else if (parts == 0) {
      operand = argument;
      parts = 1;
      whole = OperandIsWhole(*mode, operand, parts);
    } else if (!whole) {
      const char joiner = mode->second_part->joiner;
      if (argument[0] != joiner) operand += joiner;
      operand += argument;
      ++parts;
      whole = OperandIsWhole(*mode, operand, parts);
    }
    // With every switch and the whole operand found, no later argument can change the run.
    if (no_banner && form == OutputForm::kDotted && status_on_invalid && whole) break;
  }

  // "--version" where the address would stand: the banner's version line alone, on standard
  // output, where a script reads it (nothing when the record cannot be read).
  if (UpperCase(address) == "--VERSION") {
    Text version = GetOwnVersionText(Text());
    if (!version.empty()) StdoutLine(VersionLine(version));
    return 0;
  }
  if (!no_banner) ShowScreen(kBannerScreen);
  // A mode word without its operand is an invalid operand; no address at all converts nothing,
  // which a run that asks for the status counts as invalid too. A disagreement asks for it alone.
  const ListOutcome outcome =
      address.empty() ? ListOutcome{false, false} : ConvertOperand(*mode, form, operand);
  const bool status = outcome.disagreed || (status_on_invalid && !outcome.all_valid);
  return status ? static_cast<std::int32_t>(kExitInvalidInput) : 0;
}

}  // namespace tavrix
