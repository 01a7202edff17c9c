// The start-up order, the exit sequence, the start-up failures and the process-wide policies, on
// the in-memory console. ProgramEntry ends the process, so each run is a death test that matches
// the exit account the in-memory ExitProcess writes.
#include "startup/program_entry.h"
#include "console/control_handler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/numeric_mode.h"
#include "console/display.h"
#include "console/host_state.h"
#include "conversion/convert_address.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

using testing::ExitedWithCode;

void LoadControlWord(std::uint16_t word) { __asm__ volatile("fldcw %0" : : "m"(word)); }

class ProgramEntryTest : public testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ResetProcessState();
  }
};

TEST_F(ProgramEntryTest, StartsInOrderRunsOnceAndReleasesAtExit) {
  memcon::SetCommandLine("tavrix /b 1.2.3.4");
  EXPECT_EXIT(ProgramEntry(), ExitedWithCode(0),
              "ORDER CoInitialize GetStdHandle GetStdHandle GetStdHandle CreateFileA "
              "GetConsoleMode SetConsoleMode SetConsoleMode SetConsoleCtrlHandler "
              "GetConsoleCursorInfo GetStartupInfoA GetCommandLineA TlsAlloc TlsGetValue "
              "GlobalAlloc TlsSetValue "
              // the main flow writes the number
              "SetErrorMode SetLastError WriteFile GetLastError SetErrorMode "
              "SetErrorMode SetLastError WriteFile GetLastError SetErrorMode "
              // the exit sequence
              "CloseHandle TlsGetValue GlobalFree TlsSetValue TlsFree CoUninitialize "
              "ExitProcess\n"
              "(.|\n)*CALL GetStartupInfoA\\(cb=68,flags=0x0\\)\n"
              "(.|\n)*CALL GlobalAlloc\\(0x40,[0-9]+\\)\n"
              "(.|\n)*CALL CloseHandle\\(conin\\)\n"
              "(.|\n)*CALL TlsSetValue\\([0-9]+,null\\)\n"
              "(.|\n)*WRITTEN out 16909060%0A\n"
              "(.|\n)*EXIT 0\n");
}

TEST_F(ProgramEntryTest, EveryNormalRunEndsWithStatusZero) {
  for (const char* line : {"tavrix", "tavrix /?", "tavrix abc", "tavrix /b", "tavrix 0.0.0.0"}) {
    ResetProcessState();
    memcon::SetCommandLine(line);
    EXPECT_EXIT(ProgramEntry(), ExitedWithCode(0), "EXIT 0\n") << line;
  }
}

TEST_F(ProgramEntryTest, StartupFailureEndsWith255BeforeAnythingIsWritten) {
  for (void (*fail)() : {memcon::FailTlsAlloc, memcon::FailGlobalAlloc}) {
    ResetProcessState();
    memcon::SetCommandLine("tavrix 1.2.3.4");
    fail();
    // Nothing reached a handle and the screen stayed blank: the account goes straight from the
    // calls to the cursor. Nothing is released first.
    EXPECT_EXIT(ProgramEntry(), ExitedWithCode(255),
                "ORDER [A-Za-z ]* TlsAlloc ([A-Za-z ]*GlobalAlloc )?CoUninitialize ExitProcess\n"
                "(CALL [^\n]*\n)+CURSOR 0 0\nEXIT 255\n");
  }
}

TEST_F(ProgramEntryTest, LostNumberEndsWithStatusOneAfterTheExitSequence) {
  memcon::SetCommandLine("tavrix /b 1.2.3.4");
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  memcon::InjectWrite(ERROR_DISK_FULL, 0);
  EXPECT_EXIT(ProgramEntry(), ExitedWithCode(1),
              "GetLastError SetErrorMode CloseHandle TlsGetValue GlobalFree TlsSetValue TlsFree "
              "CoUninitialize ExitProcess\n(.|\n)*WRITTEN out %0A\n(.|\n)*EXIT 1\n");
}

TEST_F(ProgramEntryTest, ListCutShortByAFailedReadEndsWithStatusOne) {
  memcon::SetCommandLine("tavrix /b -");
  memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
  memcon::ScriptInput(memcon::StdInput(), {{"1.2.3.4\n"}, {"", ERROR_READ_FAULT}});
  EXPECT_EXIT(
      ProgramEntry(), ExitedWithCode(1),
      "ReadFile GetLastError SetErrorMode CloseHandle TlsGetValue GlobalFree TlsSetValue "
      "TlsFree CoUninitialize ExitProcess\n(.|\n)*WRITTEN out 16909060%0A\n(.|\n)*EXIT 1\n");
}

// With /e an invalid operand or list line ends with status 2, after the exit sequence; a lost
// output or a failed read wins with 1.
TEST_F(ProgramEntryTest, InvalidInputWithTheStatusSwitchEndsWithStatusTwo) {
  struct Run {
    const char* line;
    const char* input;
    DWORD write_error;
    DWORD read_error;
    int status;
  };
  const Run runs[] = {
      {"tavrix /b /e abc", "", 0, 0, 2},
      {"tavrix /b /e 1.2.3.4", "", 0, 0, 0},
      {"tavrix /e /b -", "1.2.3.4\nabc\n", 0, 0, 2},
      {"tavrix /e /b /c -", "10.0.0.0/8\n", 0, 0, 0},
      {"tavrix /e /b -", "1.2.3.4\nabc\n", ERROR_DISK_FULL, 0, 1},
      {"tavrix /e /b -", "abc\n", 0, ERROR_READ_FAULT, 1},
  };
  for (const Run& run : runs) {
    ResetProcessState();
    memcon::SetCommandLine(run.line);
    memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
    memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
    std::vector<memcon::ReadStep> reads = {{run.input}};
    if (run.read_error != 0) reads.push_back({"", run.read_error});
    memcon::ScriptInput(memcon::StdInput(), reads);
    if (run.write_error != 0) memcon::InjectWrite(run.write_error, 0);
    EXPECT_EXIT(ProgramEntry(), ExitedWithCode(run.status),
                "CoUninitialize ExitProcess\n(.|\n)*EXIT " + std::to_string(run.status) + "\n")
        << run.line;
  }
}

TEST_F(ProgramEntryTest, FatalWriteErrorEndsAtOnceWithoutTheExitSequence) {
  memcon::SetCommandLine("tavrix /b 1.2.3.4");
  memcon::InjectWrite(ERROR_INVALID_BLOCK, 0);
  EXPECT_EXIT(ProgramEntry(), ExitedWithCode(255),
              "TlsSetValue SetErrorMode SetLastError WriteFile GetLastError SetErrorMode "
              "ExitProcess\n(.|\n)*EXIT 255\n");
}

TEST_F(ProgramEntryTest, NumericModeIsInForceWhenTheMainFlowRuns) {
  // Start from another precision and another rounding: if the start-up did not load the numeric
  // mode, 3.5 would become 3 (truncation), and 254.500000000000001 would be the double 254.5 and
  // become 254 (53-bit precision).
  struct Start {
    std::uint16_t control_word;
    const char* what;
  };
  struct Run {
    const char* line;
    const char* written;
  };
  for (Start start : {Start{0x0F7F, "64-bit, truncation"}, Start{0x027F, "53-bit, to nearest"},
                      Start{0x0E7F, "53-bit, truncation"}, Start{0x0C7F, "24-bit, truncation"}}) {
    for (Run run : {Run{"tavrix /b 35e-1.0.0.0", "WRITTEN out 67108864%0A\n"},
                    Run{"tavrix /b 254500000000000001e-15.0.0.1", "WRITTEN out 4278190081%0A\n"}}) {
      ResetProcessState();
      memcon::SetCommandLine(run.line);
      EXPECT_EXIT(
          {
            LoadControlWord(start.control_word);
            ProgramEntry();
          },
          ExitedWithCode(0), run.written)
          << start.what << ": " << run.line;
    }
  }
}

TEST(NumericModeTest, RoundsToNearestEvenWithExtendedPrecision) {
  LoadNumericMode();
  // Bit 6 of the control word is reserved and always reads back as 1.
  EXPECT_EQ(CurrentControlWord(), kNumericModeControlWord | 0x40);
  EXPECT_EQ(nearbyintl(2.5L), 2.0L);
  EXPECT_EQ(nearbyintl(3.5L), 4.0L);
  EXPECT_EQ(llrintl(-0.5L), 0);
  // 1 + 2^-63 survives only with a 64-bit significand.
  volatile long double tiny = 0x1p-63L;
  EXPECT_NE(1.0L + tiny, 1.0L);
  EXPECT_EQ(ConvertAddress("25e-1.0.0.0"), 33554432u);
  EXPECT_EQ(ConvertAddress("35e-1.0.0.0"), 67108864u);
}

TEST(ControlHandlerTest, ClaimsInterruptsAndCloseLeavesTheRest) {
  struct Answer {
    DWORD event;
    BOOL handled;
  };
  for (Answer a :
       {Answer{CTRL_C_EVENT, 1}, Answer{CTRL_BREAK_EVENT, 1}, Answer{CTRL_CLOSE_EVENT, 1},
        Answer{3, 0}, Answer{4, 0}, Answer{CTRL_LOGOFF_EVENT, 0}, Answer{CTRL_SHUTDOWN_EVENT, 0},
        Answer{0xFFFFFFFFu, 0}}) {
    EXPECT_EQ(ControlHandler(a.event), a.handled) << a.event;
  }
}

}  // namespace

}  // namespace tavrix
