#include "flow/list_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/stdout_channel.h"

namespace tavrix {

namespace {

constexpr std::size_t kLineEndSize = sizeof kLineEnd - 1;
constexpr std::size_t kLongestOutputLine = kLongestConverted + kLineEndSize;
constexpr std::string_view kLineEndText(kLineEnd, kLineEndSize);

// The batch of the fast readers: lines at most; and the fewest lines a batch is given room for
// before the output lines held are handed on to make more.
constexpr std::size_t kBatch = 256;
constexpr std::size_t kLeastBatch = 16;
static_assert(kLeastBatch * kLongestOutputLine <= kListOutputRoom);

// Converts one line into an output line in the run's mode, dropping a CR that stood right before
// its LF; an overlong line gives an empty one. False when a hand-on failed.
bool PutLine(ListLines& lines, std::string_view line, bool overlong, bool ended_by_lf) {
  if (ended_by_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (lines.pending + kLongestOutputLine > lines.output_size && !HandOnOutput(lines)) return false;
  char* out = lines.output.get() + lines.pending;
  std::size_t length = overlong || line.size() > kLongestListLine
                           ? 0
                           : PutConverted(*lines.mode, lines.form, line, out);
  if (length == 0) {
    lines.invalid = true;
  } else if (OutputDisagrees(*lines.mode, std::string_view(out, length))) {
    lines.disagreed = true;
  }
  std::memcpy(out + length, kLineEnd, kLineEndSize);
  lines.pending += length + kLineEndSize;
  return true;
}

// Converts the mode's plain lines from `at` on, a batch at a time, straight into output lines
// through its fast reader and writer; gives where the first other line starts (or `end`), or
// nullptr when a hand-on failed. A mode without a fast reader gives `at` back.
const char* PutPlainBatches(ListLines& lines, const char* at, const char* end) {
  if (lines.mode->plain == nullptr) return at;
  const PlainLines& plain = *lines.mode->plain;
  PlainWriter& write = lines.form == OutputForm::kDotted ? plain.write_dotted : plain.write;
  const std::size_t line_room = lines.mode->longest + kLineEndSize;
  std::uint32_t values[kMostValuesPerLine * kBatch];
  for (;;) {
    std::size_t most = std::min(kBatch, (lines.output_size - lines.pending) / line_room);
    if (most < kLeastBatch) {
      if (!HandOnOutput(lines)) return nullptr;
      most = std::min(kBatch, (lines.output_size - lines.pending) / line_room);
    }
    const char* next = at;
    const std::size_t count = plain.read(at, end, values, most, &next);
    if (plain.zero_is_invalid) {
      bool zero = false;
      for (std::size_t i = 0; i < count; ++i) zero |= values[plain.values_per_line * i] == 0;
      lines.invalid |= zero;
    }
    char* const out = lines.output.get() + lines.pending;
    lines.pending += static_cast<std::size_t>(write(values, count, kLineEndText, out) - out);
    if (count < most) return next;
    at = next;
  }
}

// Converts the whole lines from `at` on, each ended by an LF before `end`: the mode's plain lines
// by its fast reader, every other line, and a line that `end` may cut, by the mode's step. Gives
// where the bytes after the last LF start, or nullptr when a hand-on failed.
const char* PutWholeLines(ListLines& lines, const char* at, const char* end) {
  while (at != end) {
    at = PutPlainBatches(lines, at, end);
    if (at == nullptr || at == end) return at;
    const char* lf =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (lf == nullptr) return at;
    if (!PutLine(lines, std::string_view(at, static_cast<std::size_t>(lf - at)), false, true)) {
      return nullptr;
    }
    at = lf + 1;
  }
  return at;
}

// Keeps bytes of a line that goes on in the next bytes fed, or drops them once it is too long.
void KeepCut(ListLines& lines, const char* begin, const char* end) {
  if (lines.overlong) return;
  std::size_t count = static_cast<std::size_t>(end - begin);
  if (lines.cut.size() + count > kLongestListLine + 1) {
    lines.overlong = true;
    lines.cut.clear();
    return;
  }
  lines.cut.append(begin, count);
}

}  // namespace

void StartListLines(ListLines& lines, const ModeRow& mode, OutputForm form, std::size_t output_size,
                    bool (*hand_on)(ListLines&), void* owner) {
  lines.mode = &mode;
  lines.form = form;
  lines.output = std::make_unique_for_overwrite<char[]>(output_size);
  lines.output_size = output_size;
  lines.pending = 0;
  lines.hand_on = hand_on;
  lines.owner = owner;
  lines.cut.clear();
  lines.overlong = false;
  lines.invalid = false;
  lines.disagreed = false;
}

ListOutcome OutcomeOf(const ListLines& lines) { return {!lines.invalid, lines.disagreed}; }

bool HandOnOutput(ListLines& lines) { return lines.pending == 0 || lines.hand_on(lines); }

bool PutListBytes(ListLines& lines, const char* at, const char* end) {
  if (at == end) return true;
  if (!lines.cut.empty() || lines.overlong) {
    const char* lf =
        static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
    if (lf == nullptr) {
      KeepCut(lines, at, end);
      return true;
    }
    KeepCut(lines, at, lf);
    const bool written = PutLine(lines, lines.cut, lines.overlong, true);
    lines.cut.clear();
    lines.overlong = false;
    if (!written) return false;
    at = lf + 1;
  }
  const char* rest = PutWholeLines(lines, at, end);
  if (rest == nullptr) return false;
  KeepCut(lines, rest, end);
  return true;
}

bool PutUnendedLine(ListLines& lines) {
  if (lines.cut.empty() && !lines.overlong) return true;
  const bool written = PutLine(lines, lines.cut, lines.overlong, false);
  lines.cut.clear();
  lines.overlong = false;
  return written;
}

}  // namespace tavrix
