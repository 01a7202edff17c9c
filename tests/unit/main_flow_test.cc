// What the main flow shows and prints for each kind of command tail, on the in-memory console.
#include "flow/main_flow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text_ops.h"
#include "console/command_line.h"
#include "console/console_setup.h"
#include "console/display.h"
#include "console/host_state.h"
#include "flow/version_text.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

using Lines = std::vector<std::string>;

const std::string kAttribution = "Tavrix, (c) 2026 the Tavrix developers - ip-tools.tavrix.invalid";
const Lines kBanner = {kAttribution, "Tavrix.exe converter version 1.0.1.2",
                       "Run Tavrix /? for help"};
const Lines kHelp = {kAttribution,
                     "USAGE:",
                     "  Tavrix.exe ipaddres [/b] [/? | /h]",
                     "WHERE:",
                     "  ipaddress Is the classic dotted form of an IP address (i.e 192.168.0.1).",
                     "  /b        Suppress the banner (copyright info).",
                     "  /? | /h   Display this help."};
const Lines kInvalid = {"Invalid IP address!"};
const Lines kInvalidNumber = {"Invalid number!"};
const Lines kInvalidBlock = {"Invalid address block!"};
const Lines kInvalidRange = {"Invalid address range!"};
const Lines kInvalidString = {"Invalid string!"};
const Lines kNothing = {};

Lines Join(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Runs the main flow on a command line with standard output redirected to a file, so that the
// screen holds the display channel alone.
struct Outcome {
  Lines screen;
  std::string standard_output;
};

Outcome RunTool(const std::string& command_line, std::int32_t status = 0) {
  ResetProcessState();
  memcon::SetScreenSize(100, 30);
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  memcon::SetCommandLine(command_line);
  SetUpConsole();
  FindCommandTail();
  EXPECT_EQ(RunConverter(), status) << command_line;

  Outcome outcome;
  for (int y = 0; y < memcon::Cursor().Y; ++y) {
    outcome.screen.push_back(RemoveTrailingBlanks(memcon::Row(y)));
  }
  outcome.standard_output = memcon::Written(memcon::StdOutput());
  return outcome;
}

struct Case {
  std::string tail;
  Lines screen;
  const char* standard_output;
  std::int32_t status = 0;
};

class MainFlowTest : public testing::TestWithParam<Case> {};

TEST_P(MainFlowTest, ShowsAndPrints) {
  const Case& c = GetParam();
  Outcome outcome = RunTool(std::string("tavrix ") + c.tail, c.status);
  EXPECT_EQ(outcome.screen, c.screen) << "tail: " << c.tail;
  EXPECT_EQ(outcome.standard_output, c.standard_output) << "tail: " << c.tail;
}

INSTANTIATE_TEST_SUITE_P(
    Tails, MainFlowTest,
    testing::Values(
        Case{"", kBanner, ""}, Case{"\"\"", kBanner, ""},
        // A help switch anywhere wins over everything else.
        Case{"/?", kHelp, ""}, Case{"-?", kHelp, ""}, Case{"/h", kHelp, ""}, Case{"-H", kHelp, ""},
        Case{"/help", kHelp, ""}, Case{"-hosts", kHelp, ""}, Case{"/b /?", kHelp, ""},
        Case{"192.168.0.1 /?", kHelp, ""}, Case{"192.168.0.1-h", kHelp, ""},
        Case{"a/hb", kHelp, ""}, Case{"\"x -h\"", kHelp, ""},
        // Banner switches.
        Case{"/b", kNothing, ""}, Case{"/b 192.168.0.1", kNothing, "3232235521\n"},
        Case{"192.168.0.1 /B", kNothing, "3232235521\n"},
        Case{"-bogus 192.168.0.1", kNothing, "3232235521\n"},
        Case{"/bogus -Banana 1.2.3.4", kNothing, "16909060\n"}, Case{"-b1.2.3.4", kNothing, ""},
        Case{"\"/b 1.2.3.4\"", kNothing, ""}, Case{"/B abc", kInvalid, ""},
        // Not banner switches: taken as the address.
        Case{"/", Join(kBanner, kInvalid), ""}, Case{"b", Join(kBanner, kInvalid), ""},
        Case{"--b", Join(kBanner, kInvalid), ""}, Case{"\\b", Join(kBanner, kInvalid), ""},
        // Addresses.
        Case{"192.168.0.1", kBanner, "3232235521\n"},
        Case{"10.0.0.1 192.168.0.1", kBanner, "167772161\n"},
        Case{"255.255.255.255", kBanner, "4294967295\n"},
        Case{"\" 1 . 2 . 3 . 4 \"", kBanner, "16909060\n"},
        Case{"0.0.0.0", Join(kBanner, kInvalid), ""}, Case{"abc", Join(kBanner, kInvalid), ""}));

// "--version" where the address would stand: the version line alone, on standard output; a help
// switch still wins, and anywhere else it is an argument like any other.
const char kVersionLine[] = "Tavrix.exe converter version 1.0.1.2\n";
INSTANTIATE_TEST_SUITE_P(Version, MainFlowTest,
                         testing::Values(Case{"--version", kNothing, kVersionLine},
                                         Case{"--VERSION", kNothing, kVersionLine},
                                         Case{"\"--version\"", kNothing, kVersionLine},
                                         Case{"/b --version", kNothing, kVersionLine},
                                         Case{"--version 1.2.3.4", kNothing, kVersionLine},
                                         Case{"/e --version", kNothing, kVersionLine, 0},
                                         Case{"--version /d", kNothing, kVersionLine},
                                         Case{"/b /e --versions", kInvalid, "", 2},
                                         Case{"--version /?", kHelp, ""},
                                         Case{"/h --version", kHelp, ""},
                                         Case{"1.2.3.4 --version", kBanner, "16909060\n"},
                                         Case{"/b /r --version", kInvalidNumber, ""},
                                         Case{"--versions", Join(kBanner, kInvalid), ""},
                                         Case{"-version", Join(kBanner, kInvalid), ""}));

// The mode words where the address would stand: /r NUMBER and /c BLOCK, their operands, their
// messages, and the help and banner switches around them.
INSTANTIATE_TEST_SUITE_P(
    Modes, MainFlowTest,
    testing::Values(
        // A number to its dotted form: bounds, blanks, leading zeros, and what is no number.
        Case{"/r 3232235521", kBanner, "192.168.0.1\n"}, Case{"/b /r 0", kNothing, "0.0.0.0\n"},
        Case{"/b /r 4294967295", kNothing, "255.255.255.255\n"},
        Case{"/b /r 4294967296", kInvalidNumber, ""},
        Case{"/b /r \" \t0016909060 \"", kNothing, "1.2.3.4\n"},
        Case{"/b /r +1", kInvalidNumber, ""}, Case{"/b /r -1", kInvalidNumber, ""},
        Case{"/b /r 1e3", kInvalidNumber, ""}, Case{"/b /r 1.2.3.4", kInvalidNumber, ""},
        Case{"/b /r 12x", kInvalidNumber, ""}, Case{"/b /r \" \"", kInvalidNumber, ""},
        Case{"/r", Join(kBanner, kInvalidNumber), ""}, Case{"/b /r", kInvalidNumber, ""},
        // A block to its first and last numbers: prefixes, host bits, lenient addresses.
        Case{"/c 10.0.0.0/8", kBanner, "167772160 184549375\n"},
        Case{"/b /c 0.0.0.0/0", kNothing, "0 4294967295\n"},
        Case{"/b /c 10.0.0.5/31", kNothing, "167772164 167772165\n"},
        Case{"/b /c 10.0.0.5/32", kNothing, "167772165 167772165\n"},
        Case{"/b /c 10.0.0.5", kNothing, "167772165 167772165\n"},
        Case{"/b /c 0.0.0.0", kNothing, "0 0\n"}, Case{"/b /c 10.0.0.5/33", kInvalidBlock, ""},
        Case{"/b /c 192.168.1.77/24", kNothing, "3232235776 3232236031\n"},
        Case{"/b /c &HC0.168.0.0/16", kNothing, "3232235520 3232301055\n"},
        Case{"/b /c \"10.0.0.0/ 8 \"", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.0/", kInvalidBlock, ""}, Case{"/b /c 256.0.0.0/8", kInvalidBlock, ""},
        Case{"/b /c abc", kInvalidBlock, ""}, Case{"/c", Join(kBanner, kInvalidBlock), ""},
        // The words: two characters alone, either case, "/" or "-" first.
        Case{"/b -R 167772161", kNothing, "10.0.0.1\n"},
        Case{"/b -c 1.2.3.4/32", kNothing, "16909060 16909060\n"},
        Case{"/b /C 1.2.3.4/30", kNothing, "16909060 16909063\n"}, Case{"/b /rr 1", kInvalid, ""},
        Case{"/b r 1", kInvalid, ""}, Case{"/b \\r 1", kInvalid, ""},
        Case{"/b \"/r 1\"", kInvalid, ""},
        // Banner switches before, between and after; the operand is the next other argument, and
        // later arguments are ignored, a second mode word among them.
        Case{"/r /b 167772161", kNothing, "10.0.0.1\n"},
        Case{"/r 167772161 /b", kNothing, "10.0.0.1\n"},
        Case{"/r -bogus 167772161 16909060", kNothing, "10.0.0.1\n"},
        Case{"/r 167772161 /c 1.2.3.4", kBanner, "10.0.0.1\n"},
        Case{"/b /r /c", kInvalidNumber, ""}, Case{"/b /c /r", kInvalidBlock, ""},
        Case{"/b 1.2.3.4 /r 5", kNothing, "16909060\n"},
        // A help switch anywhere still wins.
        Case{"/r /h", kHelp, ""}, Case{"/r 1 -?", kHelp, ""}, Case{"/c 10.0.0.0/8 /?", kHelp, ""},
        Case{"/b /c /H", kHelp, ""}));

// Blocks with a dotted mask, and a block's mask or prefix as the next argument.
INSTANTIATE_TEST_SUITE_P(
    Masks, MainFlowTest,
    testing::Values(
        // A mask after the slash: contiguous, 0.0.0.0 as /0, read as an address is read.
        Case{"/b /c 10.0.0.0/255.0.0.0", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.1.2.3/255.255.255.255", kNothing, "167838211 167838211\n"},
        Case{"/b /c 10.1.2.3/0.0.0.0", kNothing, "0 4294967295\n"},
        Case{"/b /c 192.168.1.77/&HFF.255.255.0", kNothing, "3232235776 3232236031\n"},
        Case{"/b /c \"10.0.0.0/ 255.0.0.0 \"", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.0/255.0.255.0", kInvalidBlock, ""},
        Case{"/b /c 10.0.0.0/0.0.0.255", kInvalidBlock, ""},
        Case{"/b /c 10.0.0.0/255.255.255.253", kInvalidBlock, ""},
        Case{"/b /c 10.0.0.0/256.0.0.0", kInvalidBlock, ""},
        Case{"/b /c 10.0.0.0/255.0.0", kInvalidBlock, ""},
        // The mask or the prefix as the next argument that is no switch.
        Case{"/b /c 10.0.0.0 255.0.0.0", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.0 8", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.0 /8", kNothing, "167772160 184549375\n"},
        Case{"/c 10.0.0.0 /b 255.0.0.0", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.5 10.0.0.20", kInvalidBlock, ""},
        Case{"/b /c 10.0.0.0 33", kInvalidBlock, ""},
        Case{"/b /c 10.0.0.0 255.0.0.0 /r", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.5", kNothing, "167772165 167772165\n"},
        // An operand with "/" takes no more arguments.
        Case{"/b /c 10.0.0.0/8 255.255.0.0", kNothing, "167772160 184549375\n"},
        Case{"/b /c 10.0.0.0/ 8", kInvalidBlock, ""}));

// Ranges to the fewest blocks that cover them.
INSTANTIATE_TEST_SUITE_P(
    Ranges, MainFlowTest,
    testing::Values(Case{"/s 1.1.1.0 1.1.1.2", kBanner, "1.1.1.0/31 1.1.1.2/32\n"},
                    Case{"/b /s 1.1.1.0-1.1.1.2", kNothing, "1.1.1.0/31 1.1.1.2/32\n"},
                    Case{"/b /s 1.1.1.0 - 1.1.1.2", kNothing, "1.1.1.0/31 1.1.1.2/32\n"},
                    Case{"/b /s \"1.1.1.0 - 1.1.1.2\"", kNothing, "1.1.1.0/31 1.1.1.2/32\n"},
                    Case{"/b -S 1.1.1.0 /b 1.1.1.2 9.9.9.9", kNothing, "1.1.1.0/31 1.1.1.2/32\n"},
                    Case{"/b /s 1.1.1.0-1.1.1.2 9.9.9.9", kNothing, "1.1.1.0/31 1.1.1.2/32\n"},
                    Case{"/b /s 0.0.0.0 255.255.255.255", kNothing, "0.0.0.0/0\n"},
                    Case{"/b /s 255.255.255.255 255.255.255.255", kNothing, "255.255.255.255/32\n"},
                    Case{"/b /s 0.0.0.0-0.0.0.0", kNothing, "0.0.0.0/32\n"},
                    Case{"/b /s 10.0.0.0-10.255.255.255", kNothing, "10.0.0.0/8\n"},
                    Case{"/b /s &HC0.168.0.0 192.168.1.255", kNothing, "192.168.0.0/23\n"},
                    Case{"/b /s 1.2.3.-0-1.2.3.1", kNothing, "1.2.3.0/31\n"},
                    // Backwards, one end, an invalid end, no operand.
                    Case{"/b /s 1.1.1.2 1.1.1.0", kInvalidRange, ""},
                    Case{"/b /s 1.1.1.2", kInvalidRange, ""},
                    Case{"/b /s 1.1.1.2 -", kInvalidRange, ""},
                    Case{"/b /s 1.1.1.0 256.0.0.0", kInvalidRange, ""},
                    Case{"/b /s 1.1.1.0--1.1.1.2", kInvalidRange, ""},
                    Case{"/b /s 1.1.1/24 1.1.1.255", kInvalidRange, ""},
                    Case{"/s", Join(kBanner, kInvalidRange), ""},
                    Case{"/b /s /c", kInvalidRange, ""}, Case{"/b /ss 1.1.1.0", kInvalid, ""}));

// The dialect check: one line on standard output, status 2 when the readings disagree, with or
// without /e; a string too long to judge, or none, is invalid.
INSTANTIATE_TEST_SUITE_P(
    DialectCheck, MainFlowTest,
    testing::Values(
        Case{"/a 1.2.3.4", kBanner, "same\t1.2.3.4\t1.2.3.4\t1.2.3.4\t1.2.3.4\t-\t1.2.3.4\n"},
        Case{"/b -A 0127.0.0.1", kNothing,
             "conflict\t-\t87.0.0.1\t87.0.0.1\t127.0.0.1\tleading-zero\t0127.0.0.1\n", 2},
        Case{"/b /a \"1.2.3.4 junk\" /e", kNothing,
             "split\t-\t1.2.3.4\t-\t1.2.3.4\twhitespace,trailing-junk\t1.2.3.4 junk\n", 2},
        Case{"/b /d /a localhost", kNothing, "none\t-\t-\t-\t-\t-\tlocalhost\n"},
        Case{"/b /a " + std::string(256, '1'), kInvalidString, ""},
        Case{"/b /e /a " + std::string(256, '1'), kInvalidString, "", 2},
        Case{"/a", Join(kBanner, kInvalidString), ""}, Case{"/b /a /e", kInvalidString, "", 2},
        Case{"/b /a 0127.0.0.1 /?", kHelp, ""}));

// Dotted output (/d) and the status for scripts (/e): whole arguments, either case, "/" or "-",
// anywhere on the line.
INSTANTIATE_TEST_SUITE_P(
    Switches, MainFlowTest,
    testing::Values(
        Case{"/b /d &HC0.168.0.1", kNothing, "192.168.0.1\n"},
        Case{"/d 010.0.0.1 /b", kNothing, "10.0.0.1\n"},
        Case{"-D /b \" 1 . 2 . 3 . 4 \"", kNothing, "1.2.3.4\n"},
        Case{"/b /d 0.0.0.0", kInvalid, ""},
        Case{"/b /c 10.1.2.3/8 /d", kNothing, "10.0.0.0 10.255.255.255\n"},
        Case{"/b /c /d 10.0.0.0 255.255.0.0", kNothing, "10.0.0.0 10.0.255.255\n"},
        Case{"/b /d /r 3232235521", kNothing, "192.168.0.1\n"},
        Case{"/b /s 1.1.1.0 /d 1.1.1.1", kNothing, "1.1.1.0/31\n"},
        Case{"/b /dd 1.2.3.4", kInvalid, ""}, Case{"/b \"/d \" 1.2.3.4", kInvalid, ""},
        Case{"/d", kBanner, ""}, Case{"/d /?", kHelp, ""},
        // /e: status 2 for an invalid operand, a mode word without one, or no operand at all.
        Case{"/b /e 1.2.3.4", kNothing, "16909060\n"}, Case{"/b /e abc", kInvalid, "", 2},
        Case{"/b -E 0.0.0.0", kInvalid, "", 2}, Case{"/e /b /r 4294967296", kInvalidNumber, "", 2},
        Case{"/b /c 10.0.0.0 255.0.255.0 /e", kInvalidBlock, "", 2},
        Case{"/b /s 2.2.2.2 1.1.1.1 -e", kInvalidRange, "", 2},
        Case{"/b /e /c", kInvalidBlock, "", 2}, Case{"/b /e", kNothing, "", 2},
        Case{"/e", kBanner, "", 2}, Case{"/e /h", kHelp, ""}, Case{"/b abc", kInvalid, ""},
        Case{"/b /ee abc", kInvalid, ""}, Case{"/e /d /b 1.2.3.4 5.6.7.8", kNothing, "1.2.3.4\n"}));

TEST(MainFlowVersionTest, BannerLeavesOutTheVersionLineWhenTheRecordCannotBeRead) {
  const Lines two_lines = {kAttribution, "Run Tavrix /? for help"};
  struct Fault {
    const char* what;
    void (*arrange)();
  };
  const Fault faults[] = {
      {"no record", [] { memcon::RemoveVersionRecord("C:\\Tools\\Tavrix.exe"); }},
      {"info fails",
       [] {
         memcon::SetVersionRecord("C:\\Tools\\Tavrix.exe", memcon::FixedInfo(1, 0, 1, 2),
                                  memcon::VersionFault::kInfoFails);
       }},
      {"no root block",
       [] {
         memcon::SetVersionRecord("C:\\Tools\\Tavrix.exe", memcon::FixedInfo(1, 0, 1, 2),
                                  memcon::VersionFault::kNoRootBlock);
       }},
  };
  for (const Fault& fault : faults) {
    ResetProcessState();
    fault.arrange();
    EXPECT_EQ(GetOwnVersionText(""), "") << fault.what;
  }
  // The whole run, on the screen: two banner lines and the number.
  ResetProcessState();
  memcon::RemoveVersionRecord("C:\\Tools\\Tavrix.exe");
  memcon::SetCommandLine("tavrix 1.2.3.4");
  SetUpConsole();
  FindCommandTail();
  RunConverter();
  EXPECT_EQ(RemoveTrailingBlanks(memcon::Row(0)), two_lines[0]);
  EXPECT_EQ(RemoveTrailingBlanks(memcon::Row(1)), two_lines[1]);
  EXPECT_EQ(RemoveTrailingBlanks(memcon::Row(2)), "16909060");
  // "--version" then prints nothing, rather than a line without its version.
  ResetProcessState();
  memcon::RemoveVersionRecord("C:\\Tools\\Tavrix.exe");
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  memcon::SetCommandLine("tavrix --version");
  SetUpConsole();
  FindCommandTail();
  EXPECT_EQ(RunConverter(), 0);
  EXPECT_EQ(memcon::Written(memcon::StdOutput()), "");
  EXPECT_EQ(memcon::Cursor().Y, 0);
}

TEST(MainFlowVersionTest, VersionTextHasTheFourHalvesOfTheFileVersion) {
  ResetProcessState();
  memcon::SetVersionRecord("C:\\Tools\\Tavrix.exe", memcon::FixedInfo(65535, 0, 7, 12345));
  EXPECT_EQ(GetOwnVersionText(""), "65535.0.7.12345");
  memcon::SetVersionRecord("D:\\other.exe", memcon::FixedInfo(3, 14, 15, 9));
  EXPECT_EQ(GetOwnVersionText("D:\\other.exe"), "3.14.15.9");
  // The lookup asks for the running executable's path, then reads its record in this order.
  memcon::ClearCalls();
  GetOwnVersionText("");
  EXPECT_EQ(memcon::CallNames(), (Lines{"GetModuleFileNameW", "GetFileVersionInfoSizeW",
                                        "GetFileVersionInfoW", "VerQueryValueA"}));
  EXPECT_EQ(memcon::Calls()[0], "GetModuleFileNameW(null,260)");
  EXPECT_EQ(memcon::Calls()[3], "VerQueryValueA(\\,52)");
  // A named file is read with the byte forms.
  memcon::ClearCalls();
  GetOwnVersionText("D:\\other.exe");
  EXPECT_EQ(memcon::CallNames(),
            (Lines{"GetFileVersionInfoSizeA", "GetFileVersionInfoA", "VerQueryValueA"}));
}

TEST(MainFlowVersionTest, ARunningPathOfAnyLengthIsReadWhole) {
  // Paths that fill the first buffer exactly, overflow it, and need three doublings.
  for (std::size_t length : {259u, 260u, 261u, 300u, 1100u, 32767u}) {
    ResetProcessState();
    std::string path = "C:\\" + std::string(length - 14, 'd') + "\\Tavrix.exe";
    ASSERT_EQ(path.size(), length);
    memcon::SetModulePath(path);
    memcon::SetVersionRecord(path, memcon::FixedInfo(1, 0, 1, 2));
    EXPECT_EQ(GetOwnVersionText(""), "1.0.1.2") << length;
    // The record is asked of the whole path, never of a cut one.
    EXPECT_EQ(memcon::Calls()[memcon::Calls().size() - 3], "GetFileVersionInfoSizeW(" + path + ")")
        << length;
  }
  // A path the system could never give: the lookup gives up rather than grow without end.
  ResetProcessState();
  std::string endless = "C:\\" + std::string(40000, 'd') + "\\Tavrix.exe";
  memcon::SetModulePath(endless);
  memcon::SetVersionRecord(endless, memcon::FixedInfo(1, 0, 1, 2));
  EXPECT_EQ(GetOwnVersionText(""), "");
}

// The banner asked for with nothing to show it on: the version lookup is left out, since its line
// would be lost; where a console shows the banner, the lookup comes right after the first line.
TEST(MainFlowVersionTest, VersionLookupOnlyWhereTheBannerIsShown) {
  const Lines lookup = {"GetModuleFileNameW", "GetFileVersionInfoSizeW", "GetFileVersionInfoW",
                        "VerQueryValueA"};
  auto run = [](bool console) {
    ResetProcessState();
    memcon::SetScreenSize(100, 30);
    memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
    if (!console) memcon::SetKind(memcon::StdError(), memcon::Kind::kFile);
    memcon::SetCommandLine("tavrix 1.2.3.4");
    SetUpConsole();
    FindCommandTail();
    memcon::ClearCalls();
    EXPECT_EQ(RunConverter(), 0);
    EXPECT_EQ(memcon::Written(memcon::StdOutput()), "16909060\n");
    return memcon::CallNames();
  };
  auto holds = [](const Lines& calls, const std::string& name) {
    return std::find(calls.begin(), calls.end(), name) != calls.end();
  };

  Lines shown = run(true);
  auto first = std::find(shown.begin(), shown.end(), "GetModuleFileNameW");
  ASSERT_NE(first, shown.end());
  EXPECT_EQ(Lines(first, first + 4), lookup);
  EXPECT_EQ(std::count(shown.begin(), first, "WriteConsoleOutputA"), 1);

  Lines lost = run(false);
  for (const std::string& name : lookup) EXPECT_FALSE(holds(lost, name)) << name;
  EXPECT_FALSE(holds(lost, "WriteConsoleOutputA"));
}

TEST(TextOpsTest, UpperCaseMapsAsciiAndSevenCodePage437Letters) {
  EXPECT_EQ(UpperCase("az-AZ/?{}"), "AZ-AZ/?{}");
  EXPECT_EQ(UpperCase("\x84\x94\x81\x82\xA4\x86\x87"), "\x8E\x99\x9A\x90\xA5\x8F\x80");
  EXPECT_EQ(UpperCase("\xE4\x85\xFF"), "\xE4\x85\xFF");  // every other byte stays
  EXPECT_EQ(UpperCase(std::string("a\0b", 3)), std::string("A\0B", 3));
}

TEST(TextOpsTest, SliceSearchAndTrimCountFromOne) {
  EXPECT_EQ(Slice("http://x", 8, 23), "x");
  EXPECT_EQ(Slice("ab", 3, 1), "");
  EXPECT_EQ(Slice("ab", 1, 5), "ab");
  EXPECT_EQ(Search("a/hb", "/H"), 0u);  // case counts
  EXPECT_EQ(Search("A/HB", "/H"), 2u);
  EXPECT_EQ(RemoveTrailingBlanks("/b  "), "/b");
  EXPECT_EQ(RemoveTrailingBlanks("/b\t"), "/b\t");
}

}  // namespace

}  // namespace tavrix
