// The start-up's choice of handles, the console modes it sets, the control handler it installs
// and the cursor check; and which handle each channel then reaches.
#include "console/console_setup.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/control_handler.h"
#include "console/display.h"
#include "console/host_state.h"
#include "console/stdout_channel.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

// Runs the start-up on the in-memory console and checks what it leaves in host_state, in the
// console's modes and cursor, and in the log of system calls. SetUpConsole takes the standard
// handles, picks the display handle, sets the modes, installs the control handler and looks at the
// cursor. ApplyStartupHandles comes after it and may replace the three standard handles, but not
// the display handle. DisplayLine and StdoutLine then show which handle each kind of output
// reaches.
const std::string kEnd = kLineEnd;

class ConsoleSetupTest : public testing::Test {
 protected:
  // Tests here compare whole call lists and fixed positions in them, so each needs a log that
  // holds only its own calls.
  void SetUp() override { ResetProcessState(); }
};

TEST_F(ConsoleSetupTest, OnAConsoleReadsTheHandlesSetsTheModesAndInstallsTheHandler) {
  SetUpConsole();
  // The full list pins the order as well as the calls. GetConsoleMode on standard output is the
  // question that decides the display handle, so it must come before the first SetConsoleMode.
  // Eight calls precede the cursor check, a number CursorCheckTest relies on.
  EXPECT_EQ(memcon::Calls(), (std::vector<std::string>{
                                 "GetStdHandle(-12)",
                                 "GetStdHandle(-10)",
                                 "GetStdHandle(-11)",
                                 "CreateFileA(CONIN$,0x80000000,0x1,null,3,0x0,null)",
                                 "GetConsoleMode(out)",
                                 "SetConsoleMode(out,0x3)",
                                 "SetConsoleMode(in,0x0)",
                                 "SetConsoleCtrlHandler(fn,1)",
                                 "GetConsoleCursorInfo(out)",
                             }));
  EXPECT_EQ(host_state.error_handle, memcon::StdError());
  EXPECT_EQ(host_state.input_handle, memcon::StdInput());
  EXPECT_EQ(host_state.output_handle, memcon::StdOutput());
  EXPECT_EQ(host_state.display_handle, memcon::StdOutput());
  EXPECT_EQ(host_state.console_input_handle, memcon::ConsoleInput());
  EXPECT_EQ(memcon::ConsoleMode(memcon::StdOutput()), 0x3u);
  // Zero switches off line input, echo and Ctrl+C processing. Code that wants whole lines from the
  // keyboard must set them again, as the address list does.
  EXPECT_EQ(memcon::ConsoleMode(memcon::StdInput()), 0x0u);
  EXPECT_EQ(memcon::InstalledCtrlHandler(), &ControlHandler);
  EXPECT_EQ(memcon::CursorInfo().dwSize, 25u);  // a visible cursor is left alone
}

TEST_F(ConsoleSetupTest, HandlesAreTakenAsTheyComeEvenWhenInvalid) {
  memcon::SetStdHandleResult(STD_OUTPUT_HANDLE, INVALID_HANDLE_VALUE);
  memcon::SetStdHandleResult(STD_INPUT_HANDLE, nullptr);
  memcon::SetConinResult(INVALID_HANDLE_VALUE);
  SetUpConsole();
  EXPECT_EQ(host_state.output_handle, INVALID_HANDLE_VALUE);
  EXPECT_EQ(host_state.input_handle, nullptr);
  EXPECT_EQ(host_state.console_input_handle, INVALID_HANDLE_VALUE);
  // Standard output is no console here, so the display falls back to standard error.
  EXPECT_EQ(host_state.display_handle, memcon::StdError());
  // The mode call is made even for a null input handle, and the start-up carries on afterwards.
  EXPECT_EQ(memcon::CallsNamed("SetConsoleMode"),
            (std::vector<std::string>{"SetConsoleMode(err,0x3)", "SetConsoleMode(null,0x0)"}));
}

struct Redirection {
  const char* what;
  bool output_redirected;
  bool error_redirected;
  bool input_redirected;
  bool display_on_screen;  // whether DisplayLine reaches the console
  // True when the display uses the standard output handle, false for standard error. It is
  // separate from display_on_screen because the fallback to standard error is taken even when that
  // is a file too.
  bool display_through_output;
};

void PrintTo(const Redirection& r, std::ostream* os) {
  for (const char* c = r.what; *c != '\0'; ++c) *os << (*c == ' ' ? '_' : *c);
}

// The fixture base already is a testing::Test, so the parameter comes in through
// WithParamInterface; the reset in SetUp still runs for each case.
class RedirectionTest : public ConsoleSetupTest, public testing::WithParamInterface<Redirection> {};

TEST_P(RedirectionTest, ChoosesTheDisplayHandleAndLeavesTheNumberToStandardOutput) {
  const Redirection& r = GetParam();
  // The kinds must be set before SetUpConsole, which makes its choice from them once.
  if (r.output_redirected) memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  if (r.error_redirected) memcon::SetKind(memcon::StdError(), memcon::Kind::kFile);
  if (r.input_redirected) memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
  SetUpConsole();
  EXPECT_EQ(host_state.display_handle,
            r.display_through_output ? memcon::StdOutput() : memcon::StdError());
  EXPECT_EQ(memcon::ConsoleMode(host_state.display_handle), r.display_on_screen ? 0x3u : 0u);
  // Index 1 is the input call, since the display's mode is set first. It is made even when
  // standard input is a file.
  EXPECT_EQ(memcon::CallsNamed("SetConsoleMode")[1], "SetConsoleMode(in,0x0)");

  DisplayLine("Run Tavrix /? for help");
  StdoutLine("3232235521");

  // The display never goes through WriteFile; standard output gets the number and line end.
  EXPECT_TRUE(memcon::Writes(memcon::StdError()).empty());
  EXPECT_EQ(memcon::Written(memcon::StdOutput()), "3232235521" + kEnd);
  // The rfind from position 0 tests whether the row starts with the text. Comparing that with the
  // flag also proves the text absent when the display is a file.
  EXPECT_EQ(memcon::Row(0).rfind("Run Tavrix /? for help", 0) == 0, r.display_on_screen);
  // On a console standard output shows the number at the cursor the display left.
  const bool number_on_screen = !r.output_redirected;
  // Where the display shows, its line takes row 0 and the number is looked for on row 1. With only
  // standard output redirected, the display is on row 0 but row 1 must not hold the number.
  EXPECT_EQ(memcon::Row(r.display_on_screen ? 1 : 0).rfind("3232235521", 0) == 0, number_on_screen);
  EXPECT_FALSE(StdoutLost());
}

// Only standard output's kind moves the display: while it is a console, a redirected standard
// error or input changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Starts, RedirectionTest,
    testing::Values(Redirection{"nothing redirected", false, false, false, true, true},
                    Redirection{"standard output redirected", true, false, false, true, false},
                    Redirection{"only standard error redirected", false, true, false, true, true},
                    Redirection{"both redirected", true, true, false, false, false},
                    Redirection{"standard input redirected", false, false, true, true, true}));

// The display handle was chosen from the original handles, so the banner still reaches the console
// while the number goes to the parent's file.
TEST_F(ConsoleSetupTest, ParentHandlesReplaceTheStandardOnesButNotTheDisplay) {
  HANDLE input = memcon::NewHandle(memcon::Kind::kFile);
  HANDLE output = memcon::NewHandle(memcon::Kind::kFile);
  HANDLE error = memcon::NewHandle(memcon::Kind::kFile);
  memcon::SetStartupInfo(STARTF_USESTDHANDLES, input, output, error);
  SetUpConsole();
  STARTUPINFOA startup = {};
  os::GetStartupInfoA(&startup);
  ApplyStartupHandles(startup);
  EXPECT_EQ(host_state.input_handle, input);
  EXPECT_EQ(host_state.output_handle, output);
  EXPECT_EQ(host_state.error_handle, error);
  EXPECT_EQ(host_state.display_handle, memcon::StdOutput());

  DisplayLine("banner");
  StdoutLine("42");
  EXPECT_EQ(memcon::Written(output), "42" + kEnd);
  EXPECT_TRUE(memcon::Writes(memcon::StdOutput()).empty());
  EXPECT_EQ(memcon::Row(0).substr(0, 6), "banner");
}

TEST_F(ConsoleSetupTest, WithoutTheFlagTheStartupHandlesAreIgnored) {
  HANDLE other = memcon::NewHandle(memcon::Kind::kFile);
  SetUpConsole();
  const HostState before = host_state;
  // STARTF_USESTDHANDLES is 0x100. The value 0xFEFF sets each of the low sixteen bits except that
  // one, so no other flag among them may trigger the replacement.
  for (DWORD flags : {0x0u, 0x1u, 0xFFu, 0xFEFFu}) {
    STARTUPINFOA startup = {};
    startup.dwFlags = flags;
    // A real handle that differs from the current ones, so taking it by mistake would show.
    startup.hStdInput = startup.hStdOutput = startup.hStdError = other;
    ApplyStartupHandles(startup);
    EXPECT_EQ(host_state.output_handle, before.output_handle) << flags;
    EXPECT_EQ(host_state.error_handle, before.error_handle) << flags;
    EXPECT_EQ(host_state.input_handle, before.input_handle) << flags;
  }
}

// For each of the two handles, what GetConsoleCursorInfo returns and the cursor size it reports.
struct CursorCheck {
  BOOL display_result;
  DWORD display_size;
  BOOL output_result;
  DWORD output_size;
  std::vector<std::string> calls;  // from the first GetConsoleCursorInfo on
};

void PrintTo(const CursorCheck& c, std::ostream* os) {
  *os << "display_" << c.display_result << "_" << c.display_size << "_output_" << c.output_result
      << "_" << c.output_size;
}

class CursorCheckTest : public ConsoleSetupTest, public testing::WithParamInterface<CursorCheck> {};

// With standard output redirected the display (err) and output (out) handles differ.
TEST_P(CursorCheckTest, SetsAVisibleCursorOnlyWhenNeitherHandleShowsOne) {
  const CursorCheck& c = GetParam();
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  memcon::OverrideCursorInfo(memcon::StdError(), c.display_result, c.display_size);
  memcon::OverrideCursorInfo(memcon::StdOutput(), c.output_result, c.output_size);
  // The cursor starts hidden with size 0, so the size 10 and the visibility checked below can only
  // come from the start-up's own call.
  memcon::SetCursorInfo(0, FALSE);
  SetUpConsole();
  std::vector<std::string> calls = memcon::Calls();
  // Drops the eight calls made before the cursor check; another start-up call ahead of it would
  // shift this count.
  calls.erase(calls.begin(), calls.begin() + 8);
  EXPECT_EQ(calls, c.calls);
  // Three expected calls mean both questions and then the set.
  if (c.calls.size() == 3) {
    EXPECT_EQ(memcon::CursorInfo().dwSize, 10u);
    EXPECT_EQ(memcon::CursorInfo().bVisible, TRUE);
  }
}

const std::string kAskDisplay = "GetConsoleCursorInfo(err)";
const std::string kAskOutput = "GetConsoleCursorInfo(out)";
const std::string kSet = "SetConsoleCursorInfo(err,10,1)";

// A handle shows a cursor only if its call succeeds and the size is not 0, so a failed call
// reporting 25 counts as none. The display is asked first, and output only if the display shows
// none. When both fall short, the cursor is set through the display handle.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorCheckTest,
    testing::Values(CursorCheck{TRUE, 25, TRUE, 25, {kAskDisplay}},
                    CursorCheck{TRUE, 1, FALSE, 0, {kAskDisplay}},
                    CursorCheck{TRUE, 0, TRUE, 50, {kAskDisplay, kAskOutput}},
                    CursorCheck{FALSE, 25, TRUE, 50, {kAskDisplay, kAskOutput}},
                    CursorCheck{TRUE, 0, TRUE, 0, {kAskDisplay, kAskOutput, kSet}},
                    CursorCheck{FALSE, 0, FALSE, 0, {kAskDisplay, kAskOutput, kSet}},
                    CursorCheck{FALSE, 0, TRUE, 0, {kAskDisplay, kAskOutput, kSet}},
                    CursorCheck{TRUE, 0, FALSE, 25, {kAskDisplay, kAskOutput, kSet}}));

TEST_F(ConsoleSetupTest, BothRedirectedFailsEveryConsoleCallSilently) {
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  memcon::SetKind(memcon::StdError(), memcon::Kind::kFile);
  memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
  SetUpConsole();
  // Both cursor questions fail on files, so the set is still tried on standard error, where it has
  // no effect.
  EXPECT_EQ(memcon::CallsNamed("SetConsoleCursorInfo"),
            std::vector<std::string>{"SetConsoleCursorInfo(err,10,1)"});
  EXPECT_EQ(memcon::CursorInfo().dwSize, 25u);  // the console itself is untouched
  // The input mode call went to the redirected standard input, so the console's own input keeps
  // its mode.
  EXPECT_EQ(memcon::ConsoleMode(memcon::ConsoleInput()), 0x1F7u);
}

}  // namespace

}  // namespace tavrix
