// The standard output channel: one write per text and per line end, the error-mode and
// last-error protocol around each, silent lost writes and the three fatal last-error values.
#include "console/stdout_channel.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/host_state.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

// Drives StdoutText and StdoutLine against an in-memory console and checks its log of system
// calls, the bytes it received and the StdoutLost flag. The fixture points host_state at a fresh
// handle before each test; failures are queued with InjectWrite and used up by the following
// writes in order. The fatal cases run as death tests, because there the write does not return.
const std::string kEnd = kLineEnd;

class StdoutChannelTest : public testing::Test {
 protected:
  // The reset comes before the handle is made; the expected call logs rely on that handle being
  // named h1.
  void SetUp() override {
    ResetProcessState();
    out_ = memcon::NewHandle(memcon::Kind::kFile);  // standard output redirected to a file
    host_state.output_handle = out_;
  }

  HANDLE out_ = nullptr;
};

// The calls that make one protected write of `count` bytes, with error mode `previous` before it.
std::vector<std::string> OneWrite(const std::string& handle, int count, const char* previous) {
  // The order matters: clearing the last error first keeps a stale value from being taken for this
  // write's failure, and it is read before the second SetErrorMode could disturb it.
  return {"SetErrorMode(0x8001)", "SetLastError(0)",
          "WriteFile(" + handle + "," + std::to_string(count) + ",null)", "GetLastError()",
          std::string("SetErrorMode(") + previous + ")"};
}

TEST_F(StdoutChannelTest, LineIsTheTextThenTheLineEndInTwoWrites) {
  StdoutLine("3232235521");
  EXPECT_EQ(memcon::Writes(out_), (std::vector<std::string>{"3232235521", kEnd}));
  EXPECT_EQ(memcon::Written(out_), "3232235521" + kEnd);
  EXPECT_FALSE(StdoutLost());

  // The text has 10 characters, hence the count. The error mode goes back to 0x0 between the two
  // writes, so the log holds two full rounds of five calls.
  std::vector<std::string> expected = OneWrite("h1", 10, "0x0");
  for (const std::string& call : OneWrite("h1", static_cast<int>(kEnd.size()), "0x0")) {
    expected.push_back(call);
  }
  EXPECT_EQ(memcon::Calls(), expected);
}

TEST_F(StdoutChannelTest, ErrorModeInForceBeforeIsPutBack) {
  os::SetErrorMode(0x2);
  // Drops the test's own SetErrorMode call, which would otherwise break the exact comparison
  // below.
  memcon::ClearCalls();
  StdoutText("ab");
  EXPECT_EQ(memcon::Calls(), OneWrite("h1", 2, "0x2"));
  EXPECT_EQ(memcon::ErrorMode(), 0x2u);
}

TEST_F(StdoutChannelTest, EmptyTextWritesNothingAndEmptyLineOnlyTheLineEnd) {
  StdoutText("");
  EXPECT_TRUE(memcon::Calls().empty());
  StdoutLine("");
  EXPECT_EQ(memcon::Writes(out_), std::vector<std::string>{kEnd});
}

TEST_F(StdoutChannelTest, BytesGoOutExactlyAsTheyAre) {
  // The explicit length keeps the zero byte: a, NUL, b, CR, LF and 0xff make 6, where a plain C
  // string would end after the a.
  const std::string bytes("a\0b\r\n\xff", 6);
  StdoutLine(bytes);
  EXPECT_EQ(memcon::Written(out_), bytes + kEnd);
}

struct LostWrite {
  const char* what;
  DWORD last_error;
  DWORD written;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the label in place of the
// raw bytes, as in disk_full_after_a_part.
void PrintTo(const LostWrite& w, std::ostream* os) {
  std::string label = w.what;
  for (char& c : label) {
    if (c == ' ' || c == ',') c = '_';
  }
  *os << label;
}

class LostWriteTest : public StdoutChannelTest, public testing::WithParamInterface<LostWrite> {};

TEST_P(LostWriteTest, IsSilentTheLineEndIsStillWrittenAndTheLossIsKept) {
  // Only the text's write gets an injected result, so the loss must stay recorded through the line
  // end's write that follows.
  memcon::InjectWrite(GetParam().last_error, GetParam().written);
  StdoutLine("3232235521");
  EXPECT_TRUE(StdoutLost());
  ASSERT_EQ(memcon::CallsNamed("WriteFile").size(), 2u);  // no retry, line end still attempted
  EXPECT_EQ(memcon::Writes(out_).back(), kEnd);
  EXPECT_EQ(memcon::ErrorMode(), 0u);
}

// Either sign alone counts as a loss: 9 of 10 bytes with last error 0, or a nonzero last error
// with all bytes written.
INSTANTIATE_TEST_SUITE_P(Failures, LostWriteTest,
                         testing::Values(LostWrite{"broken pipe", ERROR_BROKEN_PIPE, 0},
                                         LostWrite{"disk full after a part", ERROR_DISK_FULL, 4},
                                         LostWrite{"pipe being closed", ERROR_NO_DATA, 0},
                                         LostWrite{"short write without error", 0, 9},
                                         LostWrite{"nothing written no error", 0, 0},
                                         LostWrite{"error with every byte written",
                                                   ERROR_ACCESS_DENIED, memcon::kAllBytes},
                                         LostWrite{"not enough memory", ERROR_NOT_ENOUGH_MEMORY,
                                                   0}));

TEST_F(StdoutChannelTest, LostLineEndIsKeptToo) {
  // This full success is used up by the text, so that the broken pipe falls on the line end.
  memcon::InjectWrite(0, memcon::kAllBytes);
  memcon::InjectWrite(ERROR_BROKEN_PIPE, 0);
  StdoutLine("7");
  EXPECT_TRUE(StdoutLost());
  EXPECT_EQ(memcon::Written(out_), "7");
}

TEST_F(StdoutChannelTest, InvalidOutputHandleLosesTheLineSilently) {
  host_state.output_handle = INVALID_HANDLE_VALUE;
  StdoutLine("1");
  EXPECT_TRUE(StdoutLost());
  EXPECT_EQ(
      memcon::CallsNamed("WriteFile"),
      (std::vector<std::string>{"WriteFile(invalid,1,null)",
                                "WriteFile(invalid," + std::to_string(kEnd.size()) + ",null)"}));
}

class FatalWriteTest : public StdoutChannelTest, public testing::WithParamInterface<DWORD> {};

TEST_P(FatalWriteTest, EndsTheProcessAtOnceWithStatus255) {
  memcon::InjectWrite(GetParam(), 0);
  // The pattern is matched against the child's standard error. One round of five calls before
  // ExitProcess shows that the error mode is restored first and no line end is tried.
  EXPECT_EXIT(StdoutLine("3232235521"), testing::ExitedWithCode(255),
              "ORDER SetErrorMode SetLastError WriteFile GetLastError SetErrorMode ExitProcess\n"
              "(.|\n)*WRITTEN h1 \n");
}

TEST_P(FatalWriteTest, OnTheLineEndEndsTheProcessAfterTheText) {
  memcon::InjectWrite(0, memcon::kAllBytes);
  memcon::InjectWrite(GetParam(), 0);
  // Ten names are two rounds of five calls, one for 42 and one for the failing line end.
  EXPECT_EXIT(StdoutLine("42"), testing::ExitedWithCode(255),
              "ORDER( [A-Za-z]+){10} ExitProcess\n(.|\n)*WRITTEN h1 42\n");
}

INSTANTIATE_TEST_SUITE_P(LastErrors, FatalWriteTest,
                         testing::Values(ERROR_ARENA_TRASHED, ERROR_INVALID_BLOCK,
                                         ERROR_BAD_ENVIRONMENT));

TEST_F(StdoutChannelTest, OtherLastErrorValuesAreNotFatal) {
  // 6, 8 and 11 border the fatal codes 7, 9 and 10, so a range check in place of exact matches
  // would fail here.
  for (DWORD error : {6u, 8u, 11u, 29u, 39u, 0x80000007u, 0x107u}) {
    memcon::InjectWrite(error, 0);
    StdoutText("x");
  }
  EXPECT_TRUE(StdoutLost());
  // Seven values give seven writes: an earlier loss does not stop later attempts.
  EXPECT_EQ(memcon::CallsNamed("WriteFile").size(), 7u);
}

}  // namespace

}  // namespace tavrix
