// The command tail found in a command line, and the arguments split out of a tail.
#include "console/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/host_state.h"
#include "tests/reference/reference_rules.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

// Checks on the in-memory console how a command line is cut up: first where the tail begins after
// the program name, then how numbered arguments come out of that tail. StartWith goes the whole
// way, from a scripted line through FindCommandTail, while UseTail hands over a tail directly so
// that argument cases need no program name. Both reset the process state before setting the new
// text, so a test does not build on the tail of an earlier one. Tables fix the single rules, and a
// random test compares long call sequences with a reference rule.
void StartWith(const std::string& line) {
  ResetProcessState();
  memcon::SetCommandLine(line);
  FindCommandTail();
}

// A short test name: the words joined by underscores.
std::string Label(const char* what) {
  std::string label = what;
  for (char& c : label) {
    if (c == ' ') c = '_';
  }
  return label;
}

struct TailCase {
  const char* what;
  std::string line;
  std::string tail;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << Label(c.what); }

class CommandTailTest : public testing::TestWithParam<TailCase> {};

TEST_P(CommandTailTest, SkipsTheProgramNameAndTheBlanksAfterIt) {
  StartWith(GetParam().line);
  EXPECT_EQ(CommandTail(), GetParam().tail);
  // Finding the tail and reading it back make one recorded system call between them.
  EXPECT_EQ(memcon::CallNames(), std::vector<std::string>{"GetCommandLineA"});
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandTailTest,
    testing::Values(TailCase{"plain name", "tavrix 1.2.3.4", "1.2.3.4"},
                    TailCase{"quoted path with blanks",
                             "\"C:\\Program Files\\Tavrix.exe\"  1.2.3.4", "1.2.3.4"},
                    TailCase{"quoted name, no blank", "\"tavrix\"1.2.3.4", "1.2.3.4"},
                    TailCase{"tab ends the name", "tavrix\t1.2.3.4", "\t1.2.3.4"},
                    TailCase{"only blanks skipped", "tavrix   \t x", "\t x"},
                    TailCase{"name alone", "tavrix", ""},
                    TailCase{"name and blanks", "tavrix    ", ""},
                    TailCase{"high bytes in the name", "t\x80\xff\xe9x 5", "5"},
                    TailCase{"leading tab is part of the name", "\ttavrix x", "x"},
                    TailCase{"leading blanks: empty name", "   tavrix x", "tavrix x"},
                    TailCase{"empty line", "", ""},
                    TailCase{"quote never closed", "\"C:\\tavrix 1.2.3.4", ""},
                    TailCase{"quoted name alone", "\"tavrix\"", ""},
                    TailCase{"control byte ends the name", "tavrix\x01x", "\x01x"},
                    TailCase{"tail keeps trailing blanks", "tavrix  a  b ", "a  b "}),
    [](const testing::TestParamInfo<TailCase>& info) {
      // Named by index because the labels hold commas and colons, which a test name may not
      // contain.
      return "Case" + std::to_string(info.index);
    });

struct ArgumentCase {
  std::string tail;
  std::vector<std::string> arguments;  // arguments 1, 2, 3
};

void PrintTo(const ArgumentCase& c, std::ostream* os) { *os << memcon::Escape(c.tail); }

// Points the host state at a tail of our own, as FindCommandTail would.
void UseTail(const std::string& tail) {
  // Static because UseCommandTail receives a bare pointer into this string, and the arguments are
  // read after this function has returned. The next call overwrites the text.
  static std::string storage;
  storage = tail;
  ResetProcessState();
  UseCommandTail(storage.c_str());
}

class CommandArgumentTest : public testing::TestWithParam<ArgumentCase> {};

TEST_P(CommandArgumentTest, SplitsAtBlanksAndDropsQuotes) {
  UseTail(GetParam().tail);
  for (int n = 1; n <= 3; ++n) {
    // Each case must list three arguments, with empty text for the absent ones, or this index runs
    // past the vector.
    EXPECT_EQ(CommandArgument(n), GetParam().arguments[n - 1]) << "argument " << n;
  }
  EXPECT_EQ(CommandArgument(0), GetParam().tail);
  EXPECT_EQ(CommandArgument(-1), "");
}

// A quote counts only where an argument starts: ab"c d"e splits at the blank into ab"c and d"e. A
// closing quote ends its argument even without a blank, so "abc"def gives two. Empty quotes yield
// no argument and take no number, an unclosed quote runs to the end, and neither a tab nor a
// backslash has a special meaning.
INSTANTIATE_TEST_SUITE_P(
    Tails, CommandArgumentTest,
    testing::Values(ArgumentCase{"1.2.3.4", {"1.2.3.4", "", ""}},
                    ArgumentCase{"  a  b ", {"a", "b", ""}},
                    ArgumentCase{"\"a b\" c", {"a b", "c", ""}},
                    ArgumentCase{"\"\" x", {"x", "", ""}}, ArgumentCase{"x \"\" y", {"x", "y", ""}},
                    ArgumentCase{"\"abc\"\"def\"", {"abc", "def", ""}},
                    ArgumentCase{"\"abc\"def", {"abc", "def", ""}},
                    ArgumentCase{"ab\"c d\"e", {"ab\"c", "d\"e", ""}},
                    ArgumentCase{"\"abc", {"abc", "", ""}}, ArgumentCase{"\" \" z", {" ", "z", ""}},
                    ArgumentCase{"\"\"", {"", "", ""}}, ArgumentCase{"a\tb c", {"a\tb", "c", ""}},
                    ArgumentCase{"a\\\" b", {"a\\\"", "b", ""}},
                    ArgumentCase{"1 2 3 4", {"1", "2", "3"}}));

TEST(CommandArgument, ZeroGivesTheTailUnchanged) {
  UseTail("  a  b ");
  EXPECT_EQ(CommandArgument(0), "  a  b ");
  EXPECT_EQ(CommandTail(), "  a  b ");
  UseTail("\"\"");
  EXPECT_EQ(CommandArgument(0), "\"\"");
  UseTail("");
  EXPECT_EQ(CommandArgument(0), "");
  EXPECT_EQ(CommandArgument(1), "");
}

TEST(CommandArgument, NegativeAndFarIndicesGiveEmptyText) {
  StartWith("tavrix a b c");
  // Three arguments exist, so 4 is the first index past the end. The extreme values would expose
  // index arithmetic that overflows.
  for (int n : {-1, -2, INT32_MIN, 4, 1000, INT32_MAX}) EXPECT_EQ(CommandArgument(n), "") << n;
}

TEST(CommandArgument, ReadsTheLineWithoutChangingIt) {
  StartWith("tavrix \"a b\" c");
  // A copy, not the pointer: comparing the buffer with itself could not reveal a change.
  const std::string before = os::GetCommandLineA();
  EXPECT_EQ(CommandArgument(1), "a b");
  EXPECT_EQ(CommandArgument(1), "a b");  // asked again, the same
  EXPECT_EQ(before, os::GetCommandLineA());
}

// Tails of blanks, quotes, tabs and plain bytes, asked for their arguments in turn, again,
// backwards and at random, with the whole tail and negative indices mixed in.
TEST(CommandArgument, AgreesWithRescanningOnEveryCallOrder) {
  std::mt19937 random(11);
  // The blank is listed twice, so about a quarter of the bytes separate arguments.
  const char alphabet[] = {' ', ' ', '"', 'a', 'b', '\t', '\x80', '/'};
  auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 3000; ++round) {
    std::string tail;
    // Both bounds of pick are included, so a tail has 0 to 40 bytes and the index stays within 0
    // to 7.
    for (int i = pick(0, 40); i > 0; --i) tail += alphabet[pick(0, sizeof alphabet - 1)];
    UseTail(tail);
    // Counts up to the first empty result. That marks the end because empty quotes never count as
    // an argument.
    std::int32_t count = 0;
    while (!reference::RescannedArgument(tail, count + 1).empty()) ++count;

    // With three arguments the calls are 1 to 5, then 3 down to -1, then twenty random ones from
    // -2 to 6, then 3 twice.
    std::vector<std::int32_t> calls;
    for (std::int32_t n = 1; n <= count + 2; ++n) calls.push_back(n);
    for (std::int32_t n = count; n >= -1; --n) calls.push_back(n);
    for (int i = 0; i < 20; ++i) calls.push_back(pick(-2, count + 3));
    calls.push_back(count);
    calls.push_back(count);
    for (std::int32_t n : calls) {
      ASSERT_EQ(CommandArgument(n), reference::RescannedArgument(tail, n))
          << "argument " << n << " of " << memcon::Escape(tail);
    }
  }
}

// A new command line forgets where the scan of the old one stopped.
TEST(CommandArgument, NewLineStartsAFreshScan) {
  StartWith("tavrix a b c d");
  EXPECT_EQ(CommandArgument(3), "c");
  // Same layout as the first line but other words, so text left over from the old line would show
  // as d instead of w.
  StartWith("tavrix x y z w");
  EXPECT_EQ(CommandArgument(4), "w");
  EXPECT_EQ(CommandArgument(2), "y");
  StartWith("tavrix 1");
  EXPECT_EQ(CommandArgument(3), "");
  EXPECT_EQ(CommandArgument(1), "1");
}

// A long list read in turn, as the main flow reads it: every argument in its place.
TEST(CommandArgument, LongListInTurn) {
  std::string line = "tavrix";
  // Every third argument is quoted with a blank inside: "q 0", 1, 2, "q 3" and so on. Rescanning
  // from the start for each request would pass over about five billion arguments in all.
  for (int i = 0; i < 100000; ++i)
    line += i % 3 == 0 ? " \"q " + std::to_string(i) + "\"" : " " + std::to_string(i);
  StartWith(line);
  for (int i = 0; i < 100000; ++i) {
    std::string expected = i % 3 == 0 ? "q " + std::to_string(i) : std::to_string(i);
    ASSERT_EQ(CommandArgument(i + 1), expected);
  }
  EXPECT_EQ(CommandArgument(100001), "");
}

}  // namespace

}  // namespace tavrix
