#include "flow/address_list.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/text.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"

namespace tavrix {

namespace {

// One pipe's worth a read; the output block takes a whole read's lines in the common case.
constexpr std::size_t kReadBlock = std::size_t{1} << 16;
constexpr std::size_t kOutputBlock = std::size_t{1} << 16;
constexpr std::size_t kLineEndSize = sizeof kLineEnd - 1;
constexpr std::size_t kLongestOutputLine = kLongestConverted + kLineEndSize;
constexpr std::string_view kLineEndText(kLineEnd, kLineEndSize);

// The run's mode and output form, the output lines not yet written, the start of a line that the
// end of a read cut off, and whether a line was not valid.
struct ListState {
  const ModeRow* mode;
  OutputForm form;
  std::unique_ptr<char[]> output;
  std::size_t pending;
  Text cut;       // at most kLongestListLine + 1 bytes: the line, and a CR that an LF may follow
  bool overlong;  // the line read so far is already too long: its bytes are dropped
  bool invalid;   // a line converted so far was not valid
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
  std::size_t length = overlong || line.size() > kLongestListLine
                           ? 0
                           : PutConverted(*state.mode, state.form, line, out);
  if (length == 0) state.invalid = true;
  std::memcpy(out + length, kLineEnd, kLineEndSize);
  state.pending += length + kLineEndSize;
  return true;
}

// The batch of the fast readers: lines at most; and the fewest lines a batch is given room for
// before the output block is written out to make more.
constexpr std::size_t kBatch = 256;
constexpr std::size_t kLeastBatch = 16;

// Converts the mode's plain lines from at on, a batch at a time, straight into output lines
// through its fast reader and writer; gives where the first other line starts (or end), or
// nullptr when a write failed. A mode without a fast reader gives at back.
const char* PutPlainBatches(ListState& state, const char* at, const char* end) {
  if (state.mode->plain == nullptr) return at;
  const PlainLines& plain = *state.mode->plain;
  PlainWriter& write = state.form == OutputForm::kDotted ? plain.write_dotted : plain.write;
  const std::size_t line_room = state.mode->longest + kLineEndSize;
  std::uint32_t values[kMostValuesPerLine * kBatch];
  for (;;) {
    std::size_t most = std::min(kBatch, (kOutputBlock - state.pending) / line_room);
    if (most < kLeastBatch) {
      if (!Flush(state)) return nullptr;
      most = std::min(kBatch, kOutputBlock / line_room);
    }
    const char* next = at;
    const std::size_t count = plain.read(at, end, values, most, &next);
    if (plain.zero_is_invalid) {
      bool zero = false;
      for (std::size_t i = 0; i < count; ++i) zero |= values[plain.values_per_line * i] == 0;
      state.invalid |= zero;
    }
    char* const out = state.output.get() + state.pending;
    state.pending += static_cast<std::size_t>(write(values, count, kLineEndText, out) - out);
    if (count < most) return next;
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

bool RunAddressList(const ModeRow& mode, OutputForm form) {
  ListState state = {&mode, form, std::make_unique_for_overwrite<char[]>(kOutputBlock), 0, Text(),
                     false, false};
  std::unique_ptr<char[]> input = std::make_unique_for_overwrite<char[]>(kReadBlock);
  for (;;) {
    std::size_t got = StdinRead(input.get(), kReadBlock);
    if (got == 0) break;
    if (!PutLines(state, input.get(), input.get() + got) || !Flush(state)) return !state.invalid;
  }
  // The last line without an LF counts, unless a failed read cut it.
  if (!StdinFailed() && (!state.cut.empty() || state.overlong) &&
      !PutLine(state, state.cut, state.overlong, false)) {
    return !state.invalid;
  }
  Flush(state);
  return !state.invalid;
}

}  // namespace tavrix
