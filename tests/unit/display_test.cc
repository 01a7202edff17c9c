// Placement, wrapping and scrolling of the display channel on the in-memory screen buffer.
#include "console/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/host_state.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

// Draws on a simulated console, then compares the rows, the cursor, the cell attributes and the
// log of console calls with what is expected. SetUp runs before each test and points the display
// at standard output; a test then lays out its screen, calls the display functions and looks at
// the result. Two things carry over from one display call to the next: the cursor, which the
// console holds, and display_state.scroll_pending, which says that a full last row still has to
// move up.
class DisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetProcessState();
    host_state.display_handle = memcon::StdOutput();
    host_state.output_handle = memcon::StdOutput();
  }

  // A screen of the given size, every cell a dot in attribute 7, cursor at (x, y).
  static void Screen(int width, int height, int x, int y) {
    memcon::SetScreenSize(width, height);
    memcon::Fill('.', 7);
    memcon::SetCursor(x, y);
    // Clearing comes last, so the calls a test counts are those made after the screen is laid out.
    memcon::ClearCalls();
  }

  static void ExpectCursor(int x, int y) {
    EXPECT_EQ(memcon::Cursor().X, x);
    EXPECT_EQ(memcon::Cursor().Y, y);
  }

  static std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int y = 0; y < memcon::Height(); ++y) rows.push_back(memcon::Row(y));
    return rows;
  }
};

TEST_F(DisplayTest, TextLandsAtTheCursorAndTheLineEndGoesToTheNextRow) {
  Screen(16, 5, 5, 3);
  DisplayText("0123456789");
  EXPECT_EQ(memcon::Row(3), ".....0123456789.");
  ExpectCursor(15, 3);
  // The write rectangle is inclusive, left, top, right, bottom: ten cells from column 5 end at
  // column 14. The cursor is moved separately afterwards, since writing cells does not move it.
  EXPECT_EQ(memcon::Calls(), (std::vector<std::string>{
                                 "GetConsoleScreenBufferInfo(out)",
                                 "WriteConsoleOutputA(out,10x1,(0,0),[5,3,14,3])",
                                 "GetConsoleScreenBufferInfo(out)",
                                 "SetConsoleCursorPosition(out,(15,3))",
                             }));
  DisplayLineEnd();
  ExpectCursor(0, 4);
  EXPECT_EQ(memcon::Row(3), ".....0123456789.");  // the rest of the row is left as it was
  EXPECT_EQ(memcon::Row(4), "................");
}

// Six characters from column 4 fill columns 4 to 9 of a row of ten, so the text alone takes the
// cursor to row 2. The line end then goes on to row 3, which still exists, so nothing scrolls.
TEST_F(DisplayTest, ExactFitMovesTheCursorToTheNextRowAtOnce) {
  Screen(10, 4, 4, 1);
  DisplayLine("abcdef");
  EXPECT_EQ(memcon::Row(1), "....abcdef");
  EXPECT_EQ(memcon::Row(2), "..........");  // the line end leaves one empty row
  ExpectCursor(0, 3);
  EXPECT_FALSE(display_state.scroll_pending);
  EXPECT_TRUE(memcon::CallsNamed("ScrollConsoleScreenBufferA").empty());
}

// The row has room for all 280 characters, so the split at 255 comes from the chunk limit and not
// from wrapping. The cursor is set once, after the last chunk, not once per chunk.
TEST_F(DisplayTest, LongTextIsWrittenInChunksOfAtMost255Cells) {
  Screen(300, 3, 0, 1);
  std::string text;
  for (int i = 0; i < 280; ++i) text += static_cast<char>('A' + i % 26);
  DisplayText(text);
  EXPECT_EQ(memcon::CallsNamed("WriteConsoleOutputA"),
            (std::vector<std::string>{"WriteConsoleOutputA(out,255x1,(0,0),[0,1,254,1])",
                                      "WriteConsoleOutputA(out,25x1,(0,0),[255,1,279,1])"}));
  EXPECT_EQ(memcon::Row(1), text + std::string(20, '.'));
  ExpectCursor(280, 1);
  EXPECT_EQ(memcon::CallsNamed("SetConsoleCursorPosition").size(), 1u);
}

// Column 5 of 8 leaves three cells, so the twelve characters split into 3, 8 and 1, and the cursor
// ends after the last one at (1,2).
TEST_F(DisplayTest, TextWrapsToTheNextRowInTheMiddleOfAWord) {
  Screen(8, 4, 5, 0);
  DisplayText("abcdefghijkl");
  EXPECT_EQ(Rows(), (std::vector<std::string>{".....abc", "defghijk", "l.......", "........"}));
  ExpectCursor(1, 2);
  EXPECT_EQ(memcon::CallsNamed("WriteConsoleOutputA"),
            (std::vector<std::string>{"WriteConsoleOutputA(out,3x1,(0,0),[5,0,7,0])",
                                      "WriteConsoleOutputA(out,8x1,(0,0),[0,1,7,1])",
                                      "WriteConsoleOutputA(out,1x1,(0,0),[0,2,0,2])"}));
}

// "abc" fills the last row, and the scroll waits until "defgh" needs a row. Row 0 with "top..." is
// lost, and the last cell of the new row is a blank instead of a dot because the scroll fills that
// row with spaces.
TEST_F(DisplayTest, TextPastTheLastRowScrollsJustBeforeTheRestIsWritten) {
  Screen(6, 3, 3, 2);
  memcon::PutText(0, 0, "top...", 7);
  DisplayText("abcdefgh");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"......", "...abc", "defgh "}));
  ExpectCursor(5, 2);
  EXPECT_EQ(memcon::CallNames(),
            (std::vector<std::string>{"GetConsoleScreenBufferInfo", "WriteConsoleOutputA",
                                      "GetConsoleScreenBufferInfo", "ScrollConsoleScreenBufferA",
                                      "WriteConsoleOutputA", "GetConsoleScreenBufferInfo",
                                      "SetConsoleCursorPosition"}));
  // Rows 1 to 2 move to the origin; the row left free is filled with character 32, a space, in
  // attribute 7.
  EXPECT_EQ(
      memcon::CallsNamed("ScrollConsoleScreenBufferA"),
      std::vector<std::string>{"ScrollConsoleScreenBufferA(out,[0,1,5,2],null,(0,0),32/0x7)"});
}

TEST_F(DisplayTest, TextEndingAtTheEdgeOfTheLastRowLeavesTheScrollPending) {
  Screen(6, 3, 2, 2);
  DisplayText("abcd");
  EXPECT_TRUE(display_state.scroll_pending);
  EXPECT_EQ(memcon::Row(2), "..abcd");
  ExpectCursor(0, 2);  // over the text just written
  EXPECT_TRUE(memcon::CallsNamed("ScrollConsoleScreenBufferA").empty());

  DisplayText("");  // an empty text changes nothing, the pending scroll included
  EXPECT_TRUE(display_state.scroll_pending);

  // The delayed scroll happens now, before the write: "..abcd" moves up to row 1 and "xy" starts
  // at column 0 of the fresh last row, not over the old text.
  DisplayText("xy");
  EXPECT_FALSE(display_state.scroll_pending);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"......", "..abcd", "xy    "}));
  ExpectCursor(2, 2);
}

// The first scroll is the one the full row still owed, the second ends the empty row this opened.
// The result matches an exact fit higher up the screen: one empty row between the text and the
// cursor's row.
TEST_F(DisplayTest, LineEndAfterAPendingScrollScrollsTwice) {
  Screen(6, 3, 2, 2);
  DisplayText("abcd");
  DisplayLineEnd();
  EXPECT_FALSE(display_state.scroll_pending);
  EXPECT_EQ(memcon::CallsNamed("ScrollConsoleScreenBufferA").size(), 2u);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"..abcd", "      ", "      "}));
  ExpectCursor(0, 2);
}

// Unlike text that fills the last row, a line end there scrolls at once. The new row is blank
// through the scroll's own fill, without any cell write.
TEST_F(DisplayTest, LineEndOnTheLastRowScrollsOnce) {
  Screen(5, 3, 3, 2);
  memcon::PutText(0, 0, "first", 7);
  DisplayLineEnd();
  EXPECT_EQ(Rows(), (std::vector<std::string>{".....", ".....", "     "}));
  ExpectCursor(0, 2);
  EXPECT_EQ(memcon::CallsNamed("ScrollConsoleScreenBufferA").size(), 1u);
  EXPECT_TRUE(memcon::CallsNamed("WriteConsoleOutputA").empty());
}

TEST_F(DisplayTest, EmptyTextMakesNoCallAndEmptyLineOnlyEndsTheLine) {
  Screen(10, 4, 3, 1);
  DisplayText("");
  EXPECT_TRUE(memcon::Calls().empty());
  DisplayLine("");
  ExpectCursor(0, 2);
  EXPECT_TRUE(memcon::CallsNamed("WriteConsoleOutputA").empty());
}

TEST_F(DisplayTest, EveryByteIsOneGlyphOnTheSameRow) {
  Screen(12, 2, 0, 0);
  // The explicit length of 9 keeps the embedded NUL and the byte after it, which a plain C string
  // would cut off. Carriage return, line feed, tab, backspace and bell each take one cell and move
  // nothing.
  const std::string bytes("a\r\n\tb\b\a\0\xff", 9);
  DisplayText(bytes);
  EXPECT_EQ(memcon::Row(0), bytes + "...");
  ExpectCursor(9, 0);
}

TEST_F(DisplayTest, CellsAndScrolledRowsAreGreyOnBlackWhateverTheConsoleColours) {
  // Screen is not used here, because its fill in attribute 7 would hide whether the display sets
  // the colours itself.
  memcon::SetConsoleAttribute(0x1F);  // white on blue
  memcon::SetScreenSize(4, 2);
  memcon::SetCursor(2, 1);
  DisplayText("abcd");
  // Row 0 now holds the console's own cells and "ab"; row 1 the scrolled-in blanks and "cd".
  const WORD expected[2][4] = {{0x1F, 0x1F, 7, 7}, {7, 7, 7, 7}};
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(memcon::Attribute(x, y), expected[y][x]) << x << "," << y;
  }
  EXPECT_EQ(memcon::Row(0), "  ab");
  EXPECT_EQ(memcon::Row(1), "cd  ");
}

TEST_F(DisplayTest, TextBeginsWhereOtherOutputLeftTheCursor) {
  Screen(12, 3, 0, 0);
  // The cursor moves behind the display's back, so the text lands right only if the position is
  // read from the console again for each text.
  memcon::SetCursor(7, 1);
  DisplayLine("xyz");
  EXPECT_EQ(memcon::Row(1), ".......xyz..");
  ExpectCursor(0, 2);
}

TEST_F(DisplayTest, PlaceCursorKeepsTheCurrentValueForOutOfRangeCoordinates) {
  Screen(10, 5, 3, 2);
  // The cases form a chain, since each starts where the one before left the cursor. Column and row
  // count from 1, and each is checked by itself: after (10,5) the cursor is at (9,4), and (0,2)
  // keeps x at 9 but moves y to 1.
  struct {
    int column, row, x, y;
  } cases[] = {{1, 1, 0, 0}, {10, 5, 9, 4}, {0, 2, 9, 1},  {11, 3, 9, 2},
               {4, 0, 3, 2}, {5, 6, 4, 2},  {-1, -1, 4, 2}};
  for (const auto& c : cases) {
    // Set again in each round, to show that the flag is dropped even when both coordinates are
    // refused, as with (-1,-1).
    display_state.scroll_pending = true;
    PlaceCursor(c.column, c.row);
    EXPECT_EQ(memcon::Cursor().X, c.x) << c.column << "," << c.row;
    EXPECT_EQ(memcon::Cursor().Y, c.y) << c.column << "," << c.row;
    EXPECT_FALSE(display_state.scroll_pending);
  }
}

TEST_F(DisplayTest, ScrollMovesTheWholeBufferUpAndLeavesTheCursor) {
  Screen(3, 3, 1, 1);
  memcon::PutText(0, 0, "abc", 0x1F);
  memcon::PutText(0, 1, "def", 0x1F);
  memcon::PutText(0, 2, "ghi", 0x1F);
  ScrollDisplay();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"def", "ghi", "   "}));
  // Moved rows keep their own colours; only the row scrolled in gets attribute 7.
  EXPECT_EQ(memcon::Attribute(0, 0), 0x1F);
  EXPECT_EQ(memcon::Attribute(0, 2), 7);
  ExpectCursor(1, 1);
}

// A cursor reported outside the buffer leaves no room on its row: nothing is written (and the
// placement loop cannot spin on a chunk of no cells).
TEST_F(DisplayTest, CursorReportedOutsideTheBufferWritesNothing) {
  // Columns run from 0 to 9, so x = 10 leaves 10 - 10 = 0 cells.
  Screen(10, 3, 10, 1);
  DisplayText("abc");
  EXPECT_EQ(memcon::CallNames(), std::vector<std::string>{"GetConsoleScreenBufferInfo"});
}

TEST_F(DisplayTest, NothingHappensWhenTheDisplayHandleIsNoConsole) {
  memcon::SetKind(memcon::StdError(), memcon::Kind::kFile);
  host_state.display_handle = memcon::StdError();
  Screen(10, 3, 2, 2);
  const std::vector<std::string> before = Rows();
  DisplayLine("lost text");
  DisplayText("abcdefghijkl");
  ScrollDisplay();
  PlaceCursor(1, 1);
  EXPECT_EQ(Rows(), before);
  ExpectCursor(2, 2);
  // Each function may ask for the screen's state, but must stop there when the handle is no
  // console. The text is dropped, not sent on to the file as plain bytes.
  for (const std::string& call : memcon::CallNames()) {
    EXPECT_EQ(call, "GetConsoleScreenBufferInfo");
  }
  EXPECT_TRUE(memcon::Writes(memcon::StdError()).empty());
}

}  // namespace

}  // namespace tavrix
