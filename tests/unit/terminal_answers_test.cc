// The scan of the terminal's answers to the cursor and device-attributes queries, on the bytes as
// a terminal (or a key typed meanwhile) may send them, whole or in pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "platform_posix/terminal_answers.h"

namespace tavrix {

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
      // 8-bit forms (S8C1T): the one-byte CSI stands for ESC [, but not inside a UTF-8
      // character, whose continuation bytes include 0x9b.
      {"8-bit CSI report and attributes",
       {"\x9b"
        "5;6R\x9b?62;22c"},
       {true, 5, 4, true, 13}},
      {"8-bit answers split", {"\x9b", "5;", "6R\x9b", "?62c"}, {true, 5, 4, true, 10}},
      {"8-bit and 7-bit mixed", {"\x1b[5;6R\x9b?62c"}, {true, 5, 4, true, 11}},
      {"0x9b inside a UTF-8 character",
       {"\xc4\x9b"
        "5;6R\x1b[?c"},
       {false, -1, -1, true, 10}},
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

// What the scan keeps to give back, and how much it lets a read take: never a byte past the
// device attributes.
TEST(TerminalAnswers, KeptBytesAndReadSizes) {
  struct KeptCase {
    const char* what;
    std::string bytes;
    std::string kept;  // after the last report is taken out
    bool origin_mode;
    bool insert_mode;
  };
  const KeptCase cases[] = {
      {"answers alone", "\x1b[3;4R\x1b[?62;22c", "", false, false},
      {"keys around the report", "ls\x1b[3;4R -l\x1b[?6c", "ls -l", false, false},
      {"a report typed as a key, then the answer", "\x1b[1;2Rx\x1b[3;4R\x1b[?6c", "\x1b[1;2Rx",
       false, false},
      {"an arrow key and Alt+x", "\x1b[A\x1bx\x1b[3;4R\x1b[?6c", "\x1b[A\x1bx", false, false},
      {"an unfinished key sequence", "\x1b[5\x1b[3;4R\x1b[?6c", "\x1b[5", false, false},
      {"mode reports, set", "\x1b[?6;1$y\x1b[4;3$y\x1b[3;4R\x1b[?6c", "", true, true},
      {"mode reports, reset", "\x1b[?6;2$y\x1b[4;2$y\x1b[3;4R\x1b[?6c", "", false, false},
      {"a mode not asked for is kept", "\x1b[?7;1$y\x1b[3;4R\x1b[?6c", "\x1b[?7;1$y", false, false},
      {"no report: every byte kept", "ab\x1b[?6c", "ab", false, false},
      {"8-bit mode reports, set",
       "\x9b?6;1$y\x9b"
       "4;1$y\x9b"
       "3;4R\x9b?6c",
       "", true, true},
      {"a UTF-8 letter with 0x9b kept whole", "\xc4\x9b\x1b[3;4R\x1b[?6c", "\xc4\x9b", false,
       false},
  };
  for (const KeptCase& c : cases) {
    AnswerScan scan = {};
    // Read as the cursor query reads: never more than the scan lets it take.
    std::size_t at = 0;
    while (at < c.bytes.size() && !scan.attributes_seen) {
      std::size_t wanted = posix::AnswerBytesWanted(scan);
      ASSERT_GT(wanted, 0u) << c.what;
      std::size_t piece = std::min(wanted, c.bytes.size() - at);
      ASSERT_EQ(
          ScanAnswers(scan, reinterpret_cast<const unsigned char*>(c.bytes.data()) + at, piece),
          piece)
          << c.what;
      at += piece;
    }
    EXPECT_TRUE(scan.attributes_seen) << c.what;
    EXPECT_EQ(at, c.bytes.size()) << c.what;
    posix::TakeLastReport(scan);
    EXPECT_EQ(scan.kept, c.kept) << c.what;
    EXPECT_EQ(scan.origin_mode, c.origin_mode) << c.what;
    EXPECT_EQ(scan.insert_mode, c.insert_mode) << c.what;
  }
}

// Read with the sizes the scan allows, the bytes that follow the device attributes are never
// taken, however the answers and the keys behind them are cut.
TEST(TerminalAnswers, NothingPastTheAttributesIsTaken) {
  const std::string answers = "\x1b[24;80R\x1b[?64;1;2;6;9;15;18;21;22c";
  for (const std::string& before : {std::string(), std::string("x"), std::string("\x1b[B")}) {
    std::string bytes = before + answers + "typed after";
    AnswerScan scan = {};
    std::size_t at = 0;
    while (!scan.attributes_seen && at < bytes.size()) {
      std::size_t piece = std::min(posix::AnswerBytesWanted(scan), bytes.size() - at);
      at += ScanAnswers(scan, reinterpret_cast<const unsigned char*>(bytes.data()) + at, piece);
    }
    EXPECT_EQ(at, before.size() + answers.size()) << before;
  }
}

// A paste of any size during the wait is kept whole, the answers behind it still seen; only a
// flood past the memory bound stops the scan.
TEST(TerminalAnswers, KeysOfAnySizeAreKept) {
  for (std::size_t size : {1u, 1023u, 1025u, 4095u, 4096u, 10000u}) {
    std::string paste(size, 'p');
    std::string bytes = paste + "\x1b[3;4R\x1b[?6c";
    AnswerScan scan = {};
    EXPECT_EQ(ScanAnswers(scan, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
              bytes.size())
        << size;
    EXPECT_TRUE(scan.attributes_seen) << size;
    posix::TakeLastReport(scan);
    EXPECT_EQ(scan.kept, paste) << size;
  }
}

// An interrupt key drops the keys read before it, not an answer being read.
TEST(TerminalAnswers, DiscardKeysKeepsTheSequenceBeingRead) {
  AnswerScan scan = {};
  std::string before = "typed-before\x1b[3;";
  ScanAnswers(scan, reinterpret_cast<const unsigned char*>(before.data()), before.size());
  posix::DiscardKeys(scan);
  std::string after = "4Rx\x1b[?6c";
  ScanAnswers(scan, reinterpret_cast<const unsigned char*>(after.data()), after.size());
  EXPECT_TRUE(scan.cursor_known);
  EXPECT_TRUE(scan.attributes_seen);
  posix::TakeLastReport(scan);
  EXPECT_EQ(scan.kept, "x");
}

TEST(TerminalAnswers, FullKeepTakesNoMore) {
  std::string keys(posix::kMostKeptBytes + 10, 'k');
  AnswerScan scan = {};
  EXPECT_EQ(ScanAnswers(scan, reinterpret_cast<const unsigned char*>(keys.data()), keys.size()),
            posix::kMostKeptBytes);
  EXPECT_TRUE(scan.full);
  EXPECT_EQ(posix::AnswerBytesWanted(scan), 0u);
}

}  // namespace

}  // namespace tavrix
