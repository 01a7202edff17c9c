// The display channel on the in-memory console: buffers from 1 x 1 up, any cursor, any bytes, and
// a random series of DisplayText, DisplayLine, DisplayLineEnd, ScrollDisplay, PlaceCursor and
// cursor moves by other output. After each step the console must match a cell-by-cell model of
// the placement rules, and every platform call must stay inside the buffer: each byte in exactly
// one cell, chunks of at most 255 cells on one row, the cursor always inside.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/text.h"
#include "console/display.h"
#include "console/host_state.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace {

constexpr WORD kAttribute = 7;
constexpr int kMaxChunk = 255;

struct Cell {
  char character;
  WORD attribute;
  bool operator==(const Cell&) const = default;
};

// What the screen should hold: the buffer, the cursor, the pending scroll, and the chunks that a
// DisplayText should write.
struct Model {
  int width;
  int height;
  std::vector<Cell> cells;
  int x;
  int y;
  bool pending;
  int chunks;
};

Model model;
std::string step;  // what the current step does, for the failure report

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s\n  at %s on a %d x %d buffer\n%s", what.c_str(), step.c_str(),
               model.width, model.height, memcon::Account().c_str());
  std::abort();
}

Cell& At(int x, int y) { return model.cells[static_cast<std::size_t>(y * model.width + x)]; }

// The scroll that the channel asks for: rows 1..H-1 move up one, the last row becomes blanks;
// on a one-row buffer the rectangle is empty and nothing moves.
void ModelScroll() {
  if (model.height < 2) return;
  for (int y = 1; y < model.height; ++y) {
    for (int x = 0; x < model.width; ++x) At(x, y - 1) = At(x, y);
  }
  for (int x = 0; x < model.width; ++x) At(x, model.height - 1) = {' ', kAttribute};
}

// One byte after another; a chunk ends at the row's edge or after 255 cells.
void ModelText(const std::string& text) {
  model.chunks = 0;
  int run = 0;
  for (char c : text) {
    if (model.pending) {
      ModelScroll();
      model.pending = false;
    }
    if (run == 0) ++model.chunks;
    At(model.x, model.y) = {c, kAttribute};
    ++run;
    if (++model.x == model.width) {
      model.x = 0;
      run = 0;
      if (model.y + 1 < model.height) {
        ++model.y;
      } else {
        model.pending = true;
      }
    } else if (run == kMaxChunk) {
      run = 0;
    }
  }
}

void ModelLineEnd() {
  if (model.y + 1 < model.height) {
    ++model.y;
  } else {
    if (model.pending) ModelScroll();
    ModelScroll();
  }
  model.x = 0;
  model.pending = false;
}

void ModelPlace(int column, int row) {
  if (column < 1 || column > model.width) column = model.x + 1;
  if (row < 1 || row > model.height) row = model.y + 1;
  model.x = column - 1;
  model.y = row - 1;
  model.pending = false;
}

// Every call the last step made reached the display handle and stayed inside the buffer; returns
// the number of cells written.
int CheckCalls() {
  int cells = 0;
  int chunks = 0;
  const std::string scroll = "ScrollConsoleScreenBufferA(out,[0,1," +
                             std::to_string(model.width - 1) + "," +
                             std::to_string(model.height - 1) + "],null,(0,0),32/0x7)";
  for (const std::string& call : memcon::Calls()) {
    int count, rows, ox, oy, left, top, right, bottom, x, y;
    char end;
    if (call == "GetConsoleScreenBufferInfo(out)" || call == scroll) continue;
    if (std::sscanf(call.c_str(), "WriteConsoleOutputA(out,%dx%d,(%d,%d),[%d,%d,%d,%d]%c", &count,
                    &rows, &ox, &oy, &left, &top, &right, &bottom, &end) == 9 &&
        end == ')') {
      if (count < 1 || count > kMaxChunk || rows != 1 || ox != 0 || oy != 0 || left < 0 ||
          right != left + count - 1 || right >= model.width || top != bottom || top < 0 ||
          top >= model.height) {
        Fail("a write outside the buffer or the staging area: " + call);
      }
      cells += count;
      ++chunks;
    } else if (std::sscanf(call.c_str(), "SetConsoleCursorPosition(out,(%d,%d)%c", &x, &y, &end) ==
                   3 &&
               end == ')') {
      if (x < 0 || y < 0 || x >= model.width || y >= model.height) {
        Fail("a cursor move outside the buffer: " + call);
      }
    } else {
      Fail("an unexpected call: " + call);
    }
  }
  if (chunks != model.chunks) {
    Fail(std::to_string(chunks) + " writes where " + std::to_string(model.chunks) +
         " row segments were due");
  }
  return cells;
}

void CheckScreen() {
  COORD cursor = memcon::Cursor();
  if (cursor.X != model.x || cursor.Y != model.y) {
    Fail("cursor at (" + std::to_string(cursor.X) + "," + std::to_string(cursor.Y) +
         "), expected (" + std::to_string(model.x) + "," + std::to_string(model.y) + ")");
  }
  if (tavrix::display_state.scroll_pending != model.pending) Fail("the pending scroll is wrong");
  for (int y = 0; y < model.height; ++y) {
    for (int x = 0; x < model.width; ++x) {
      Cell cell = {memcon::Character(x, y), memcon::Attribute(x, y)};
      if (!(cell == At(x, y))) {
        Fail("cell (" + std::to_string(x) + "," + std::to_string(y) + ") differs from the model");
      }
    }
  }
}

std::string Bytes(FuzzedDataProvider& in, int most) {
  return in.ConsumeBytesAsString(in.ConsumeIntegralInRange(0, most));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  ResetProcessState();
  int width =
      in.ConsumeBool() ? in.ConsumeIntegralInRange(1, 8) : in.ConsumeIntegralInRange(1, 300);
  int height = in.ConsumeIntegralInRange(1, 10);
  // The console's own colours and old content, which the channel must neither use nor keep.
  memcon::SetConsoleAttribute(in.ConsumeIntegral<WORD>());
  memcon::SetScreenSize(width, height);
  memcon::Fill(in.ConsumeIntegral<char>(), in.ConsumeIntegral<WORD>());
  memcon::PutText(0, in.ConsumeIntegralInRange(0, height - 1), Bytes(in, width),
                  in.ConsumeIntegral<WORD>());
  int x = in.ConsumeIntegralInRange(0, width - 1);
  int y = in.ConsumeIntegralInRange(0, height - 1);
  memcon::SetCursor(x, y);
  tavrix::host_state.display_handle = memcon::StdOutput();

  model = {width, height, {}, x, y, false, 0};
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      model.cells.push_back({memcon::Character(column, row), memcon::Attribute(column, row)});
    }
  }

  for (int steps = 0; steps < 24 && in.remaining_bytes() > 0; ++steps) {
    memcon::ClearCalls();
    model.chunks = 0;
    int written = -1;  // the cells a DisplayText must write
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0: {
        std::string text = Bytes(in, 700);
        step = "DisplayText of " + std::to_string(text.size()) + " bytes";
        tavrix::DisplayText(text);
        // An empty text does nothing at all, not even a query.
        if (text.empty() && !memcon::Calls().empty()) Fail("calls for an empty text");
        ModelText(text);
        written = static_cast<int>(text.size());
        break;
      }
      case 1: {
        std::string text = Bytes(in, 700);
        step = "DisplayLine of " + std::to_string(text.size()) + " bytes";
        tavrix::DisplayLine(text);
        ModelText(text);
        ModelLineEnd();
        written = static_cast<int>(text.size());
        break;
      }
      case 2:
        step = "DisplayLineEnd";
        tavrix::DisplayLineEnd();
        ModelLineEnd();
        written = 0;
        break;
      case 3:
        step = "ScrollDisplay";
        tavrix::ScrollDisplay();
        ModelScroll();
        written = 0;
        break;
      case 4: {
        int column = in.ConsumeIntegralInRange(-2, width + 2);
        int row = in.ConsumeIntegralInRange(-2, height + 2);
        step = "PlaceCursor(" + std::to_string(column) + "," + std::to_string(row) + ")";
        tavrix::PlaceCursor(column, row);
        ModelPlace(column, row);
        written = 0;
        break;
      }
      default:
        // Other output left the cursor elsewhere; a pending scroll stays pending.
        model.x = in.ConsumeIntegralInRange(0, width - 1);
        model.y = in.ConsumeIntegralInRange(0, height - 1);
        step = "a cursor move by other output";
        memcon::SetCursor(model.x, model.y);
        memcon::ClearCalls();
        break;
    }
    int cells = CheckCalls();
    if (written >= 0 && cells != written) {
      Fail(std::to_string(cells) + " cells written for " + std::to_string(written) + " bytes");
    }
    CheckScreen();
  }
  return 0;
}
