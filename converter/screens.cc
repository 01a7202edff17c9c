#include "converter/screens.h"

#include "converter/settings.h"
#include "converter/text_ops.h"
#include "converter/version_text.h"
#include "host/display.h"

namespace {

// A constant, not a Text: nothing to construct before the process's entry runs.
constexpr char kProgramName[] = "Tavrix";

}  // namespace

void ShowScreen(std::int32_t kind) {
  // The host name of the web address, without "http://" and the closing "/".
  DisplayLine(Text(kAttributionText) + Slice(kWebAddress, 8, 23));

  if (kind == kHelpScreen) {
    DisplayLine("USAGE:");
    DisplayLine(Text("  ") + kProgramName + ".exe ipaddres [/b] [/? | /h]");
    DisplayLine("WHERE:");
    DisplayLine("  ipaddress Is the classic dotted form of an IP address (i.e 192.168.0.1).");
    DisplayLine("  /b        Suppress the banner (copyright info).");
    DisplayLine("  /? | /h   Display this help.");
    return;
  }

  Text version = GetOwnVersionText(Text());
  if (!version.empty()) DisplayLine(Text(kProgramName) + ".exe converter version " + version);
  DisplayLine(Text("Run ") + kProgramName + " /? for help");
}
