#include "flow/screens.h"

#include "base/text_ops.h"
#include "console/display.h"
#include "flow/settings.h"
#include "flow/version_text.h"

namespace tavrix {

namespace {

// A constant, not a Text: nothing to construct before the process's entry runs.
constexpr char kProgramName[] = "Tavrix";

}  // namespace

Text VersionLine(const Text& version) {
  return Text(kProgramName) + ".exe converter version " + version;
}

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

  // The attribution line just went out: where it found no console, the version line would be
  // lost as well, and the version lookup (a read of the executable file) is left out.
  Text version = DisplayFoundConsole() ? GetOwnVersionText(Text()) : Text();
  if (!version.empty()) DisplayLine(VersionLine(version));
  DisplayLine(Text("Run ") + kProgramName + " /? for help");
}

}  // namespace tavrix
