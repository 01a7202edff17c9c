#include "flow/address_list.h"

#include <cstring>
#include <memory>
#include <string_view>

#include "base/text.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "conversion/convert_address.h"
#include "conversion/dotted_address.h"
#include "conversion/plain_number_line.h"
#include "conversion/plain_quad.h"

namespace tavrix {

namespace {

// One pipe's worth a read; the output block takes a whole read's lines in the common case.
constexpr std::size_t kReadBlock = std::size_t{1} << 16;
constexpr std::size_t kOutputBlock = std::size_t{1} << 16;
constexpr std::size_t kLineEndSize = sizeof kLineEnd - 1;
constexpr std::size_t kLongestOutputLine = kLongestConverted + kLineEndSize;

// The run's mode, the output lines not yet written, and the start of a line that the end of a
// read cut off.
struct ListState {
  Mode mode;
  std::unique_ptr<char[]> output;
  std::size_t pending;
  Text cut;       // at most kLongestListLine + 1 bytes: the line, and a CR that an LF may follow
  bool overlong;  // the line read so far is already too long: its bytes are dropped
};

// Writes the output lines held back; false when the write failed.
bool Flush(ListState& state) {
  std::size_t count = state.pending;
  state.pending = 0;
  return StdoutBlock(state.output.get(), count);
}

// Converts one line into an output line in the run's mode, dropping a CR that stood right before
// its LF; an overlong line gives an empty one. False when a write failed.
bool PutLine(ListState& state, std::string_view line, bool overlong, bool ended_by_lf) {
  if (ended_by_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (state.pending + kLongestOutputLine > kOutputBlock && !Flush(state)) return false;
  char* out = state.output.get() + state.pending;
  std::size_t length =
      overlong || line.size() > kLongestListLine ? 0 : PutConverted(state.mode, line, out);
  std::memcpy(out + length, kLineEnd, kLineEndSize);
  state.pending += length + kLineEndSize;
  return true;
}

// The batch of the fast readers: lines at most, and room for two values a line.
constexpr std::size_t kBatch = 256;

// Reads the mode's plain lines (plain quads, plain numbers, plain blocks) from at on, at most
// kBatch of them, into values; gives their count, *next where the next line starts.
std::size_t ReadPlainLines(Mode mode, const char* at, const char* end, std::uint32_t* values,
                           const char** next) {
  switch (mode) {
    case Mode::kNumber:
      return ReadPlainNumberLines(at, end, values, kBatch, next);
    case Mode::kBlock:
      return ReadPlainBlocks(at, end, values, kBatch, next);
    case Mode::kAddress:
      break;
  }
  return ReadPlainQuads(at, end, values, kBatch, next);
}

// The output lines of count plain lines' values in the mode at out; gives their end.
char* PutPlainLines(Mode mode, const std::uint32_t* values, std::size_t count, char* out) {
  constexpr std::string_view line_end(kLineEnd, kLineEndSize);
  switch (mode) {
    case Mode::kNumber:
      return PutDottedLines(values, count, line_end, out);
    case Mode::kBlock:
      return PutDecimalPairLines(values, count, line_end, out);
    case Mode::kAddress:
      break;
  }
  return PutDecimalLines(values, count, line_end, out);
}

// Converts the mode's plain lines from at on, a batch at a time, straight into output lines;
// gives where the first other line starts (or end), or nullptr when a write failed.
const char* PutPlainBatches(ListState& state, const char* at, const char* end) {
  std::uint32_t values[2 * kBatch];
  for (;;) {
    const char* next = at;
    const std::size_t count = ReadPlainLines(state.mode, at, end, values, &next);
    if (state.pending + count * kLongestOutputLine > kOutputBlock && !Flush(state)) return nullptr;
    char* const out = state.output.get() + state.pending;
    state.pending += static_cast<std::size_t>(PutPlainLines(state.mode, values, count, out) - out);
    if (count < kBatch) return next;
    at = next;
  }
}

// Keeps bytes of a line that goes on in the next read, or drops them once it is too long.
void KeepCut(ListState& state, const char* begin, const char* end) {
  if (state.overlong) return;
  std::size_t count = static_cast<std::size_t>(end - begin);
  if (state.cut.size() + count > kLongestListLine + 1) {
    state.overlong = true;
    state.cut.clear();
    return;
  }
  state.cut.append(begin, count);
}

// The lines of one read; false when a write failed. The mode's plain lines take its fast reader;
// every other line, and a line that the end of the read may cut, takes the mode's step.
bool PutLines(ListState& state, const char* at, const char* end) {
  while (at != end) {
    if (state.cut.empty() && !state.overlong) {
      at = PutPlainBatches(state, at, end);
      if (at == nullptr) return false;
      if (at == end) break;
    }
    const char* lf =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (lf == nullptr) {
      KeepCut(state, at, end);
      return true;
    }
    bool written;
    if (state.cut.empty() && !state.overlong) {
      written =
          PutLine(state, std::string_view(at, static_cast<std::size_t>(lf - at)), false, true);
    } else {
      KeepCut(state, at, lf);
      written = PutLine(state, state.cut, state.overlong, true);
      state.cut.clear();
      state.overlong = false;
    }
    if (!written) return false;
    at = lf + 1;
  }
  return true;
}

}  // namespace

void RunAddressList(Mode mode) {
  ListState state = {mode, std::make_unique_for_overwrite<char[]>(kOutputBlock), 0, Text(), false};
  std::unique_ptr<char[]> input = std::make_unique_for_overwrite<char[]>(kReadBlock);
  for (;;) {
    std::size_t got = StdinRead(input.get(), kReadBlock);
    if (got == 0) break;
    if (!PutLines(state, input.get(), input.get() + got) || !Flush(state)) return;
  }
  // The last line without an LF counts, unless a failed read cut it.
  if (!StdinFailed() && (!state.cut.empty() || state.overlong) &&
      !PutLine(state, state.cut, state.overlong, false)) {
    return;
  }
  Flush(state);
}

}  // namespace tavrix
