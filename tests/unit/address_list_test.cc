// The address list on the in-memory console: the line rules, every line against the reference
// rule, the order of reads and writes, the failures, the console's line mode, and the list's place
// in the main flow.
#include "flow/address_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/text_ops.h"
#include "console/command_line.h"
#include "console/console_setup.h"
#include "console/display.h"
#include "console/host_state.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "flow/main_flow.h"
#include "tests/reference/reference_rules.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

using Lines = std::vector<std::string>;
using Steps = std::vector<memcon::ReadStep>;

const std::string kEnd = kLineEnd;

// The output of these lines: each and the line end.
std::string Output(const Lines& lines) {
  std::string output;
  for (const std::string& line : lines) output += line + kEnd;
  return output;
}

class AddressListTest : public testing::Test {
 protected:
  void SetUp() override { ResetWithRedirectedStreams(); }

  // The list over these reads; gives what reached standard output.
  std::string Run(const Steps& steps) {
    memcon::ScriptInput(memcon::StdInput(), steps);
    RunAddressList();
    return memcon::Written(memcon::StdOutput());
  }

  // The reads and writes, in order: R for ReadFile, W for WriteFile.
  static std::string Traffic() {
    std::string traffic;
    for (const std::string& name : memcon::CallNames()) {
      if (name == "ReadFile") traffic += 'R';
      if (name == "WriteFile") traffic += 'W';
    }
    return traffic;
  }
};

struct LineCase {
  const char* what;
  Steps reads;
  Lines output;
};

const std::string kAtLimit = std::string(kLongestListLine - 7, ' ') + "1.2.3.4";
const std::string kPastLimit = " " + kAtLimit;

TEST_F(AddressListTest, LineRules) {
  const LineCase cases[] = {
      {"no input", {}, {}},
      {"LF ends a line", {{"192.168.0.1\n1.2.3.4\n"}}, {"3232235521", "16909060"}},
      {"a CR right before the LF is dropped", {{"1.2.3.4\r\n\r\n"}}, {"16909060", ""}},
      {"a CR elsewhere is part of the line",
       {{"\r1.2.3.4\n1.2.3.4\r\r\n\r\r\n"}},
       {"131844", "16909060", ""}},
      {"a last line without LF counts", {{"1.2.3.4\n10.0.0.1"}}, {"16909060", "167772161"}},
      {"empty lines", {{"\n\n1.2.3.4\n\n"}}, {"", "", "16909060", ""}},
      {"NUL is part of the line",
       {{std::string("1.2.3.4\0\n\0\n1.2\0.3.4\n", 19)}},
       {"16909060", "", "16909060"}},
      {"invalid addresses", {{"0.0.0.0\nabc\n256.0.0.1\n1.2.3\n"}}, {"", "", "", ""}},
      {"the lenient reading",
       {{"&HC0.&HA8.0.1\n 1 . 2 . 3 . 4 \n25e-1.0.0.0\n"}},
       {"3232235521", "16909060", "33554432"}},
      {"a line split across two reads",
       {{"192.16"}, {"8.0.1\n1.2"}, {".3.4"}},
       {"3232235521", "16909060"}},
      {"a CR and its LF in two reads", {{"1.2.3.4\r"}, {"\n"}}, {"16909060"}},
      {"a read ending right after an LF", {{"1.2.3.4\n"}, {"5.6.7.8\n"}}, {"16909060", "84281096"}},
      {"a line at the limit",
       {{kAtLimit + "\n" + kAtLimit + "\r\n" + kAtLimit}},
       {"16909060", "16909060", "16909060"}},
      {"a line past the limit, then one within",
       {{kPastLimit + "\n5.6.7.8\n" + kPastLimit + "\r\n" + kPastLimit}},
       {"", "84281096", "", ""}},
      {"a line far past the limit in small reads",
       {{std::string(3 * kLongestListLine, '1')}, {"\n1.2.3.4"}},
       {"", "16909060"}},
  };
  for (const LineCase& c : cases) {
    SetUp();
    EXPECT_EQ(memcon::Escape(Run(c.reads)), memcon::Escape(Output(c.output))) << c.what;
    EXPECT_FALSE(StdoutLost() || StdinFailed()) << c.what;
  }
}

struct ModeCase {
  const char* what;
  const char* word;
  Steps reads;
  Lines output;
  OutputForm form = OutputForm::kOwn;
};

// The other modes' lines under the same framing: each line's conversion, an empty line for an
// invalid one, the CR before an LF dropped, a last line without LF, lines split across reads and
// the line limit.
TEST_F(AddressListTest, LineRulesOfTheOtherModes) {
  const std::string number_at_limit = std::string(kLongestListLine - 11, ' ') + "3232235521 ";
  const ModeCase cases[] = {
      {"numbers",
       "/r",
       {{"3232235521\n0\n4294967295\n4294967296\n -1\n\t007 \n\n1e3\n1.2.3.4\n"}},
       {"192.168.0.1", "0.0.0.0", "255.255.255.255", "", "", "0.0.0.7", "", "", ""}},
      {"numbers: CR LF, a CR elsewhere, a last line without LF",
       "/r",
       {{"16909060\r\n\r16909060\n16909060\r\r\n167772161"}},
       {"1.2.3.4", "", "", "10.0.0.1"}},
      {"numbers split across reads",
       "/r",
       {{"32322"}, {"35521\r"}, {"\n1"}},
       {"192.168.0.1", "0.0.0.1"}},
      {"numbers at and past the limit",
       "/r",
       {{number_at_limit + "\n " + number_at_limit + "\n1\n"}},
       {"192.168.0.1", "", "0.0.0.1"}},
      {"blocks",
       "/c",
       {{"0.0.0.0/0\n10.1.2.3/8\n10.0.0.5/31\n10.0.0.5\n10.0.0.5/33\n&HC0.168.0.0/16\n\nabc\n"}},
       {"0 4294967295", "167772160 184549375", "167772164 167772165", "167772165 167772165", "",
        "3232235520 3232301055", "", ""}},
      {"blocks: CR LF and a last line without LF",
       "/c",
       {{"1.2.3.4/32\r\n1.2.3.4/30\r\r\n255.255.255.255/1"}},
       {"16909060 16909060", "", "2147483648 4294967295"}},
      {"blocks: a prefix ends with its line, not with the read",
       "/c",
       {{"10.0.0.0/"}, {"8\n10.0.0.0/3"}, {"2"}},
       {"167772160 184549375", "167772160 167772160"}},
      {"blocks with masks: contiguous, 0.0.0.0 as /0, lenient, not contiguous",
       "/c",
       {{"10.1.2.3/255.0.0.0\n1.2.3.4/0.0.0.0\r\n1.2.3.4/255.255.255.255\n"
         "10.0.0.0/&HFF.0.0.0\n10.0.0.0/ 255.255.0.0 \n10.0.0.0/255.0.255.0\n"
         "10.0.0.0/0.255.255.255\n10.0.0.0/255.255.255.254\n10.0.0.0/256.0.0.0\n"
         "10.0.0.0 255.0.0.0\n10.0.0.0/255.0.0\n"}},
       {"167772160 184549375", "0 4294967295", "16909060 16909060", "167772160 184549375",
        "167772160 167837695", "", "", "167772160 167772161", "", "", ""}},
      {"blocks with masks split across reads",
       "/c",
       {{"192.168.1.77/255.255"}, {".255.0\n10.0.0.0/255.0.0.0"}},
       {"3232235776 3232236031", "167772160 184549375"}},
      {"blocks in dotted form",
       "/c",
       {{"10.1.2.3/8\n0.0.0.0/0\n1.2.3.4/255.255.255.252\nabc\n"}},
       {"10.0.0.0 10.255.255.255", "0.0.0.0 255.255.255.255", "1.2.3.4 1.2.3.7", ""},
       OutputForm::kDotted},
      {"addresses in dotted form: canonical, 0.0.0.0 still invalid",
       "",
       {{"&HC0.168.0.1\n 1 . 2 . 3 . 4 \n0.0.0.0\n256.0.0.1\n010.001.000.001\n"}},
       {"192.168.0.1", "1.2.3.4", "", "", "10.1.0.1"},
       OutputForm::kDotted},
      {"numbers: dotted already", "/r", {{"3232235521\n"}}, {"192.168.0.1"}, OutputForm::kDotted},
      {"ranges: both forms, blanks, backwards, 0.0.0.0, the whole space",
       "/s",
       {{"1.1.1.0-1.1.1.2\n1.1.1.0 1.1.1.2\r\n1.1.1.0 - 1.1.1.2\n10.0.0.5\t10.0.0.20\n"
         "1.1.1.2-1.1.1.0\n0.0.0.0-255.255.255.255\n5.5.5.5-5.5.5.5\n1.1.1.1\n"
         "&HC0.168.0.0-192.168.0.255\n1.2.3.4--1.2.3.5\n"}},
       {"1.1.1.0/31 1.1.1.2/32", "1.1.1.0/31 1.1.1.2/32", "1.1.1.0/31 1.1.1.2/32",
        "10.0.0.5/32 10.0.0.6/31 10.0.0.8/29 10.0.0.16/30 10.0.0.20/32", "", "0.0.0.0/0",
        "5.5.5.5/32", "", "192.168.0.0/24", ""}},
      {"ranges: the most blocks, and lines split across reads",
       "/s",
       {{"0.0.0.1-255.255.2"}, {"55.254\n255.255.255.254-255.255.255.255"}},
       {"0.0.0.1/32 0.0.0.2/31 0.0.0.4/30 0.0.0.8/29 0.0.0.16/28 0.0.0.32/27 0.0.0.64/26 "
        "0.0.0.128/25 0.0.1.0/24 0.0.2.0/23 0.0.4.0/22 0.0.8.0/21 0.0.16.0/20 0.0.32.0/19 "
        "0.0.64.0/18 0.0.128.0/17 0.1.0.0/16 0.2.0.0/15 0.4.0.0/14 0.8.0.0/13 0.16.0.0/12 "
        "0.32.0.0/11 0.64.0.0/10 0.128.0.0/9 1.0.0.0/8 2.0.0.0/7 4.0.0.0/6 8.0.0.0/5 16.0.0.0/4 "
        "32.0.0.0/3 64.0.0.0/2 128.0.0.0/2 192.0.0.0/3 224.0.0.0/4 240.0.0.0/5 248.0.0.0/6 "
        "252.0.0.0/7 254.0.0.0/8 255.0.0.0/9 255.128.0.0/10 255.192.0.0/11 255.224.0.0/12 "
        "255.240.0.0/13 255.248.0.0/14 255.252.0.0/15 255.254.0.0/16 255.255.0.0/17 "
        "255.255.128.0/18 255.255.192.0/19 255.255.224.0/20 255.255.240.0/21 255.255.248.0/22 "
        "255.255.252.0/23 255.255.254.0/24 255.255.255.0/25 255.255.255.128/26 "
        "255.255.255.192/27 255.255.255.224/28 255.255.255.240/29 255.255.255.248/30 "
        "255.255.255.252/31 255.255.255.254/32",
        "255.255.255.254/31"}},
  };
  for (const ModeCase& c : cases) {
    SetUp();
    memcon::ScriptInput(memcon::StdInput(), c.reads);
    const bool valid = RunAddressList(ModeOfWord(c.word), c.form).all_valid;
    const std::string expected = Output(c.output);
    EXPECT_EQ(memcon::Escape(memcon::Written(memcon::StdOutput())), memcon::Escape(expected))
        << c.what;
    // Every line valid exactly when no output line is empty.
    EXPECT_EQ(valid, expected.find(kEnd + kEnd) == std::string::npos &&
                         expected.compare(0, kEnd.size(), kEnd) != 0)
        << c.what;
    EXPECT_FALSE(StdoutLost() || StdinFailed()) << c.what;
  }
}

// Whether every line was valid, in each mode and on its fast path and its exact step alike: an
// invalid plain quad (a field above 255), a backwards range, an overlong line.
TEST_F(AddressListTest, TellsWhetherEveryLineWasValid) {
  struct ValidCase {
    const char* word;
    std::string input;
    bool valid;
  };
  const std::string plain_quads = [] {
    std::string quads;
    for (int i = 0; i < 1000; ++i) quads += "1.2.3." + std::to_string(i % 256) + "\n";
    return quads;
  }();
  const ValidCase cases[] = {
      {"", "", true},
      {"", plain_quads, true},
      {"", plain_quads + "1.2.3.256\n" + plain_quads, false},
      {"", plain_quads + "0.0.0.0\n" + plain_quads, false},
      {"", plain_quads + "1.2.3.4x", true},
      {"", plain_quads + "\n", false},
      {"", plain_quads + kPastLimit, false},
      {"/r", "1\n2\n4294967295\n", true},
      {"/r", "1\n4294967296\n", false},
      {"/c", "1.2.3.4/8\n1.2.3.4/255.0.0.0\n", true},
      {"/c", "1.2.3.4/255.0.0.255\n", false},
      {"/s", "1.2.3.4-1.2.3.5\n1.2.3.4 1.2.3.4\n", true},
      {"/s", "1.2.3.4-1.2.3.5\n1.2.3.5 1.2.3.4\n", false},
  };
  for (const ValidCase& c : cases) {
    SetUp();
    memcon::ScriptInput(memcon::StdInput(), {{c.input}});
    EXPECT_EQ(RunAddressList(ModeOfWord(c.word)).all_valid, c.valid)
        << c.word << " " << c.input.size();
  }
}

// The dialect check's lists: every string a line, a disagreement told apart from an invalid line
// (a string too long to judge, which gives an empty line).
TEST_F(AddressListTest, TellsWhetherALineDisagreed) {
  struct DialectCase {
    std::string input;
    std::string output;
    bool valid;
    bool disagreed;
  };
  const std::string too_long(256, '1');
  const DialectCase cases[] = {
      {"1.2.3.4\r\nlocalhost",
       "same\t1.2.3.4\t1.2.3.4\t1.2.3.4\t1.2.3.4\t-\t1.2.3.4" + kEnd +
           "none\t-\t-\t-\t-\t-\tlocalhost" + kEnd,
       true, false},
      {"\n127.1\n",
       "none\t-\t-\t-\t-\t-\t" + kEnd + "split\t-\t127.0.0.1\t127.0.0.1\t-\tshort-form\t127.1" +
           kEnd,
       true, true},
      {too_long + "\n1.2.3.4\x01\n",
       kEnd + "split\t-\t-\t-\t1.2.3.4\ttrailing-junk\t1.2.3.4\\x01" + kEnd, false, true},
  };
  for (const DialectCase& c : cases) {
    SetUp();
    memcon::ScriptInput(memcon::StdInput(), {{c.input}});
    const ListOutcome outcome = RunAddressList(ModeOfWord("/a"));
    EXPECT_EQ(memcon::Escape(memcon::Written(memcon::StdOutput())), memcon::Escape(c.output));
    EXPECT_EQ(outcome.all_valid, c.valid) << memcon::Escape(c.input);
    EXPECT_EQ(outcome.disagreed, c.disagreed) << memcon::Escape(c.input);
  }
}

// The longest output lines of every mode fill the output blocks without loss: a block's two
// numbers are the longest.
TEST_F(AddressListTest, LongestOutputLinesGoOutWhole) {
  std::string input;
  for (int i = 0; i < 20000; ++i) input += "255.255.255.255/32\n";
  memcon::ScriptInput(memcon::StdInput(), {{input}});
  RunAddressList(ModeOfWord("/c"));
  std::string output = memcon::Written(memcon::StdOutput());
  std::string line = "4294967295 4294967295" + kEnd;
  ASSERT_EQ(output.size(), 20000 * line.size());
  for (std::size_t at = 0; at < output.size(); at += line.size()) {
    ASSERT_EQ(output.compare(at, line.size(), line), 0) << at;
  }
}

// The longest lines of the ranges, 62 blocks each, on the fast path and the exact step (a blank
// before the LF), fill the output blocks whole, in writes no smaller than the line-by-line list's.
TEST_F(AddressListTest, LongestRangeLinesGoOutWhole) {
  const std::string ranges[] = {"0.0.0.1-255.255.255.254\n", "0.0.0.1-255.255.255.254 \n"};
  for (const std::string& range : ranges) {
    SetUp();
    std::string input;
    for (int i = 0; i < 2000; ++i) input += range;
    memcon::ScriptInput(memcon::StdInput(), {{input}});
    EXPECT_TRUE(RunAddressList(ModeOfWord("/s")).all_valid);
    const std::string output = memcon::Written(memcon::StdOutput());
    const std::size_t lf = output.find('\n');
    ASSERT_NE(lf, std::string::npos);
    const std::string line = output.substr(0, lf + 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), '/'), 62);
    ASSERT_EQ(output.size(), 2000 * line.size());
    for (std::size_t at = 0; at < output.size(); at += line.size()) {
      ASSERT_EQ(output.compare(at, line.size(), line), 0) << at;
    }
    const Lines writes = memcon::Writes(memcon::StdOutput());
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) EXPECT_GT(writes[i].size(), 40000u);
  }
}

// Random lines of the bytes that matter to the conversion, in reads of random sizes: each output
// line is the reference rule's value of its input line.
TEST_F(AddressListTest, EveryLineAgreesWithTheReferenceRule) {
  const std::string alphabet("0123456789....  eE+-&HhOoBbx\r\0\xff", 32);
  std::mt19937 random(16);
  Lines lines;
  std::string input;
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    if (i % 3 == 0) {
      for (int field = 0; field < 4; ++field) {
        if (field > 0) line += '.';
        line += std::to_string(random() % 300);
      }
    } else {
      for (int n = static_cast<int>(random() % 24); n > 0; --n) line += alphabet[random() % 32];
    }
    lines.push_back(line);
    input += line + "\n";
  }
  Steps reads;
  for (std::size_t at = 0; at < input.size();) {
    std::size_t size = 1 + random() % 5000;
    reads.push_back({input.substr(at, size)});
    at += size;
  }
  Lines expected;
  for (std::string line : lines) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::uint32_t value = reference::AddressFieldByField(line);
    expected.push_back(value == 0 ? "" : DecimalText(value));
  }
  EXPECT_EQ(Run(reads), Output(expected));
}

TEST_F(AddressListTest, WhatWasConvertedGoesOutBeforeTheNextRead) {
  Run({{"1.2.3.4\n5.6"}, {".7.8\n"}, {"9.9.9.9"}});
  EXPECT_EQ(Traffic(), "RWRWRRW");
  EXPECT_EQ(memcon::Writes(memcon::StdOutput()),
            (Lines{"16909060" + kEnd, "84281096" + kEnd, "151587081" + kEnd}));
}

TEST_F(AddressListTest, LargeInputGoesOutInLargeBlocks) {
  std::string input;
  for (int i = 0; i < 100000; ++i) input += "255.255.255.255\n";
  std::string output = Run({{input}});
  ASSERT_EQ(output.size(), 100000 * (10 + kEnd.size()));
  Lines writes = memcon::Writes(memcon::StdOutput());
  ASSERT_LT(writes.size(), 30u);
  for (std::size_t i = 0; i + 1 < writes.size(); ++i) EXPECT_GT(writes[i].size(), 30000u);
}

TEST_F(AddressListTest, FailedWriteEndsAtOnceWithoutReadingOn) {
  memcon::InjectWrite(ERROR_NO_DATA, 0);
  Run({{"1.2.3.4\n"}, {"5.6.7.8\n"}});
  EXPECT_TRUE(StdoutLost());
  EXPECT_EQ(Traffic(), "RW");
  EXPECT_EQ(memcon::InputStepsLeft(memcon::StdInput()), 1u);
}

struct ReadEnd {
  const char* what;
  memcon::Kind kind;
  DWORD last_error;
  bool failed;
  Lines output;
};

// A failed read ends the list after what was converted is written; the line it cut is not
// converted, since its rest may be missing. The end of a pipe is the end of input, and on a
// console a read broken off by Ctrl+C is made again.
TEST_F(AddressListTest, ReadFailuresAndEnds) {
  const ReadEnd cases[] = {
      {"read fault", memcon::Kind::kFile, ERROR_READ_FAULT, true, {"16909060"}},
      {"invalid handle", memcon::Kind::kFile, ERROR_INVALID_HANDLE, true, {"16909060"}},
      {"aborted on a file", memcon::Kind::kFile, ERROR_OPERATION_ABORTED, true, {"16909060"}},
      {"end of a pipe", memcon::Kind::kFile, ERROR_BROKEN_PIPE, false, {"16909060", "5"}},
      {"Ctrl+C on a console",
       memcon::Kind::kKeyboard,
       ERROR_OPERATION_ABORTED,
       false,
       {"16909060", "84281096"}},
  };
  for (const ReadEnd& c : cases) {
    SetUp();
    memcon::SetKind(memcon::StdInput(), c.kind);
    std::string output = Run({{"1.2.3.4\n5."}, {"", c.last_error}, {"6.7.8\n"}});
    if (c.last_error == ERROR_BROKEN_PIPE) {
      EXPECT_EQ(output, Output({"16909060", ""})) << c.what;  // "5." is the last line
    } else {
      EXPECT_EQ(output, Output(c.output)) << c.what;
    }
    EXPECT_EQ(StdinFailed(), c.failed) << c.what;
    EXPECT_FALSE(StdoutLost()) << c.what;
  }
}

// On a console the lines echo and edit as usual, and a line that begins with Ctrl+Z ends the list.
TEST_F(AddressListTest, ConsoleInputReadsLinesWithEchoAndEditing) {
  memcon::SetKind(memcon::StdInput(), memcon::Kind::kKeyboard);
  memcon::SetConsoleModeValue(memcon::StdInput(), 0);  // as the start-up left it
  Run({{"1.2.3.4\r\n"}, {"\x1A\r\n"}, {"5.6.7.8\r\n"}});
  EXPECT_EQ(memcon::ConsoleMode(memcon::StdInput()),
            static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  Lines calls = memcon::Calls();
  EXPECT_EQ(calls[0], "GetConsoleMode(in)");
  EXPECT_EQ(calls[1], "SetConsoleMode(in,0x7)");
  EXPECT_EQ(memcon::Written(memcon::StdOutput()), "16909060" + kEnd);
  // A redirected standard input keeps its mode untouched, and Ctrl+Z is a byte of its line.
  SetUp();
  EXPECT_EQ(Run({{"1.2.3.4\n"}, {"\x1A\n1.2.3.4"}}), Output({"16909060", "", "16909060"}));
  EXPECT_TRUE(memcon::CallsNamed("SetConsoleMode").empty());
}

struct RunCase {
  const char* tail;
  Lines screen;
  std::string standard_output;
  std::string input = "1.2.3.4\nabc\n";
};

// The whole main flow with "-" as the address or as a mode word's operand: the banner as in every
// run, no message for an invalid line, and the arguments' other rules unchanged.
TEST(AddressListFlowTest, HyphenAsTheAddressReadsTheList) {
  const Lines banner = {"Tavrix, (c) 2026 the Tavrix developers - ip-tools.tavrix.invalid",
                        "Tavrix.exe converter version 1.0.1.2", "Run Tavrix /? for help"};
  const std::string converted = "16909060" + kEnd + kEnd;
  const RunCase cases[] = {
      {"/b -", {}, converted},
      {"-", banner, converted},
      {"- /b 5.6.7.8", {}, converted},
      {"\"-\" /b", {}, converted},
      {"/b 5.6.7.8 -", {}, "84281096" + kEnd},
      {"/b - /?", {banner[0], "USAGE:"}, ""},
      {"/b --", {"Invalid IP address!"}, ""},
      // The list in the other modes: "-" as the mode word's operand.
      {"/b /r -", {}, "0.0.0.1" + kEnd + kEnd, "1\n1.2.3.4\n"},
      {"/r - /b", {}, "0.0.0.1" + kEnd + kEnd, "1\n1.2.3.4\n"},
      {"-R /b -", {}, "0.0.0.1" + kEnd, "1"},
      {"/c -", banner, "16909060 16909063" + kEnd + kEnd, "1.2.3.4/30\nabc\n"},
      {"/b /C - 1.2.3.4", {}, "16909060 16909063" + kEnd, "1.2.3.4/30"},
      {"/b /r --", {"Invalid number!"}, ""},
      {"/b /c - /?", {banner[0], "USAGE:"}, ""},
  };
  for (const RunCase& c : cases) {
    ResetProcessState();
    memcon::SetScreenSize(100, 30);
    memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
    memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
    memcon::ScriptInput(memcon::StdInput(), {{c.input}});
    memcon::SetCommandLine(std::string("tavrix ") + c.tail);
    SetUpConsole();
    FindCommandTail();
    EXPECT_EQ(RunConverter(), 0);
    // The screen's first rows (the help screen's first two), and nothing below the banner.
    Lines screen;
    for (std::size_t y = 0; y < c.screen.size(); ++y) {
      screen.push_back(RemoveTrailingBlanks(memcon::Row(static_cast<int>(y))));
    }
    EXPECT_EQ(screen, c.screen) << c.tail;
    if (c.screen.size() != 2) {
      EXPECT_EQ(memcon::Cursor().Y, static_cast<int>(c.screen.size())) << c.tail;
    }
    EXPECT_EQ(memcon::Written(memcon::StdOutput()), c.standard_output) << c.tail;
  }
}

TEST(DecimalTextTest, DigitsOfEdgeValues) {
  for (std::uint32_t value : {0u, 7u, 9u, 10u, 99u, 100u, 65535u, 99999999u, 100000000u, 999999999u,
                              1000000000u, 3232235521u, 4294967295u}) {
    EXPECT_EQ(DecimalText(value), std::to_string(value));
    char out[kMostDecimalDigits + 1] = {};
    out[kMostDecimalDigits] = '#';
    int count = PutDecimalDigits(value, out);
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(count)), std::to_string(value));
    EXPECT_EQ(out[kMostDecimalDigits], '#');
  }
}

}  // namespace

}  // namespace tavrix
