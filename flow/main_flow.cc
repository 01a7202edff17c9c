#include "flow/main_flow.h"

#include <cstddef>

#include "base/text_ops.h"
#include "console/command_line.h"
#include "console/display.h"
#include "console/stdout_channel.h"
#include "flow/address_list.h"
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
// console; "-" reads the list in that mode instead.
void ConvertOperand(Mode mode, const Text& operand) {
  if (operand == kListAddress) {
    RunAddressList(mode);
    return;
  }
  char converted[kLongestConverted];
  std::size_t length = PutConverted(mode, operand, converted);
  if (length != 0) {
    StdoutLine(Text(converted, length));
  } else {
    DisplayLine(InvalidMessage(mode));
  }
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

  // The first argument that is no banner switch is the address, or a mode word whose operand is
  // the next argument that is no banner switch.
  bool no_banner = false;
  Text address;
  Mode mode = Mode::kAddress;
  Text operand;
  for (std::int32_t n = 1;; ++n) {
    Text argument = CommandArgument(n);
    if (argument.empty()) break;
    Text key = RemoveTrailingBlanks(UpperCase(Slice(argument, 1, 2)));
    if (key == "/B" || key == "-B") {
      no_banner = true;
    } else if (address.empty()) {
      address = argument;
      mode = ModeOfWord(address);
      if (mode == Mode::kAddress) operand = address;
    } else if (mode != Mode::kAddress && operand.empty()) {
      operand = argument;
    }
    // With a banner switch and the operand both found, no later argument can change the run.
    if (no_banner && !operand.empty()) break;
  }

  // "--version" where the address would stand: the banner's version line alone, on standard
  // output, where a script reads it (nothing when the record cannot be read).
  if (UpperCase(address) == "--VERSION") {
    Text version = GetOwnVersionText(Text());
    if (!version.empty()) StdoutLine(VersionLine(version));
    return 0;
  }
  if (!no_banner) ShowScreen(kBannerScreen);
  // A mode word without its operand is an invalid operand; no address at all converts nothing.
  if (!address.empty()) ConvertOperand(mode, operand);
  return 0;
}

}  // namespace tavrix
