#include "flow/main_flow.h"

#include "base/decimal_text.h"
#include "base/text_ops.h"
#include "console/command_line.h"
#include "console/display.h"
#include "console/stdout_channel.h"
#include "conversion/convert_address.h"
#include "flow/address_list.h"
#include "flow/screens.h"

namespace {

// A help switch anywhere in the tail, searched in this order.
bool HoldsHelpSwitch(const Text& upper_tail) {
  for (const char* help : {"/H", "-H", "/?", "-?"}) {
    if (Search(upper_tail, help) != 0) return true;
  }
  return false;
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

  bool no_banner = false;
  Text address;
  for (std::int32_t n = 1;; ++n) {
    Text argument = CommandArgument(n);
    if (argument.empty()) break;
    Text key = RemoveTrailingBlanks(UpperCase(Slice(argument, 1, 2)));
    if (key == "/B" || key == "-B") {
      no_banner = true;
    } else if (address.empty()) {
      address = argument;
    }
    // With a banner switch and the address both found, no later argument can change the run.
    if (no_banner && !address.empty()) break;
  }

  if (!no_banner) ShowScreen(kBannerScreen);
  if (address == kListAddress) {
    RunAddressList();
  } else if (!address.empty()) {
    std::uint32_t value = ConvertAddress(address);
    if (value != 0) {
      StdoutLine(DecimalText(value));
    } else {
      DisplayLine("Invalid IP address!");
    }
  }
  return 0;
}
