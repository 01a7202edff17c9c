// The scan of the terminal's answers to the cursor and device-attributes queries, on the bytes as
// a terminal (or a key typed meanwhile) may send them, whole or in pieces.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform_posix/terminal_answers.h"

namespace {

using posix::AnswerScan;
using posix::ScanAnswers;

struct Outcome {
  bool cursor_known;
  int column;
  int row;
  bool attributes_seen;
  std::size_t taken;  // bytes the scan took in all
};

// Feeds the pieces in turn, as successive reads, stopping once the attributes are in.
Outcome Scan(const std::vector<std::string>& pieces) {
  AnswerScan scan = {};
  std::size_t taken = 0;
  for (const std::string& piece : pieces) {
    taken += ScanAnswers(scan, reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
    if (scan.attributes_seen) break;
  }
  return {scan.cursor_known, scan.cursor_known ? scan.column : -1,
          scan.cursor_known ? scan.row : -1, scan.attributes_seen, taken};
}

struct Case {
  const char* what;
  std::vector<std::string> pieces;
  Outcome expected;
};

TEST(TerminalAnswers, TableOfAnswers) {
  const Case cases[] = {
      // Well formed.
      {"report then attributes", {"\x1b[12;40R\x1b[?62;22c"}, {true, 39, 11, true, 17}},
      {"smallest report", {"\x1b[1;1R\x1b[?1;2c"}, {true, 0, 0, true, 13}},
      {"attributes without a report", {"\x1b[?64;1;2;6c"}, {false, -1, -1, true, 12}},
      {"report without attributes", {"\x1b[3;7R"}, {true, 6, 2, false, 6}},
      {"nothing", {""}, {false, -1, -1, false, 0}},
      {"the last report counts", {"\x1b[2;2R\x1b[5;9R\x1b[?6c"}, {true, 8, 4, true, 17}},
      // Split across reads, at every kind of boundary.
      {"split after ESC", {"\x1b", "[24;80R\x1b[?62c"}, {true, 79, 23, true, 14}},
      {"split inside a number", {"\x1b[2", "4;8", "0R", "\x1b[?", "62c"}, {true, 79, 23, true, 14}},
      {"one byte a read",
       {"\x1b", "[", "9", ";", "3", "R", "\x1b", "[", "?", "c"},
       {true, 2, 8, true, 10}},
      // Garbage and malformed sequences give no cursor.
      {"no separator", {"\x1b[12R\x1b[?c"}, {false, -1, -1, true, 9}},
      {"two separators", {"\x1b[1;2;3R\x1b[?c"}, {false, -1, -1, true, 12}},
      {"row 0", {"\x1b[0;5R\x1b[?c"}, {false, -1, -1, true, 10}},
      {"column 0", {"\x1b[5;0R\x1b[?c"}, {false, -1, -1, true, 10}},
      {"empty parameters", {"\x1b[;R\x1b[?c"}, {false, -1, -1, true, 8}},
      {"private report", {"\x1b[?5;6R\x1b[?c"}, {false, -1, -1, true, 11}},
      {"attributes without the private marker", {"\x1b[62c\x1b[3;4R"}, {true, 3, 2, false, 11}},
      {"ESC not followed by [", {"\x1bO5;6R"}, {false, -1, -1, false, 6}},
      {"a new ESC restarts the sequence", {"\x1b[5;\x1b[7;8R"}, {true, 7, 6, false, 10}},
      {"a letter ends a sequence", {"\x1b[5x;6R"}, {false, -1, -1, false, 7}},
      // 8-bit forms: the one-byte CSI is not taken for ESC [.
      {"8-bit CSI report",
       {"\x9b"
        "5;6R"},
       {false, -1, -1, false, 5}},
      {"8-bit CSI attributes", {"\x9b?62c\x1b[2;3R"}, {true, 2, 1, false, 11}},
      {"high bytes inside a sequence end it", {"\x1b[5\xc3;6R"}, {false, -1, -1, false, 7}},
      // Overlong numbers saturate and still make a report.
      {"overlong row", {"\x1b[99999999999999999999;3R"}, {true, 2, 99999, false, 25}},
      {"overlong column", {"\x1b[4;123456789012R"}, {true, 99999, 3, false, 17}},
      // Keys typed during the wait, mixed with the answers.
      {"keys before", {"ls\r\x1b[3;4R\x1b[?6c"}, {true, 3, 2, true, 14}},
      {"keys between", {"\x1b[3;4Rab\x1b[?6c"}, {true, 3, 2, true, 13}},
      {"an arrow key between", {"\x1b[3;4R\x1b[A\x1b[?6c"}, {true, 3, 2, true, 14}},
      {"bytes after the attributes are not taken",
       {"\x1b[3;4R\x1b[?6cxyz"},
       {true, 3, 2, true, 11}},
      {"later reads are not taken", {"\x1b[?6c", "\x1b[3;4R"}, {false, -1, -1, true, 5}},
  };
  for (const Case& c : cases) {
    Outcome got = Scan(c.pieces);
    EXPECT_EQ(got.cursor_known, c.expected.cursor_known) << c.what;
    EXPECT_EQ(got.column, c.expected.column) << c.what;
    EXPECT_EQ(got.row, c.expected.row) << c.what;
    EXPECT_EQ(got.attributes_seen, c.expected.attributes_seen) << c.what;
    EXPECT_EQ(got.taken, c.expected.taken) << c.what;
  }
}

}  // namespace
