#include "flow/list_lines.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/stdout_channel.h"
#include "conversion/dotted_address.h"
#include "conversion/plain_number_line.h"
#include "conversion/plain_quad.h"

namespace tavrix {

namespace {

constexpr std::size_t kLineEndSize = sizeof kLineEnd - 1;
constexpr std::size_t kLongestOutputLine = kLongestConverted + kLineEndSize;

// The batch of the fast readers: lines at most, and room for two values a line.
constexpr std::size_t kBatch = 256;
static_assert(kBatch * kLongestOutputLine <= kListOutputRoom);

// Converts one line into an output line in the run's mode, dropping a CR that stood right before
// its LF; an overlong line gives an empty one. False when a hand-on failed.
bool PutLine(ListLines& lines, std::string_view line, bool overlong, bool ended_by_lf) {
  if (ended_by_lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (lines.pending + kLongestOutputLine > lines.output_size && !HandOnOutput(lines)) return false;
  char* out = lines.output.get() + lines.pending;
  std::size_t length =
      overlong || line.size() > kLongestListLine ? 0 : PutConverted(lines.mode, line, out);
  std::memcpy(out + length, kLineEnd, kLineEndSize);
  lines.pending += length + kLineEndSize;
  return true;
}

// Reads the mode's plain lines (plain quads, plain numbers, plain blocks) from `at` on, at most
// kBatch of them, into `values`; gives their count, *`next` where the next line starts.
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

// The output lines of `count` plain lines' values in the mode at `out`; gives their end.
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

// Converts the mode's plain lines from `at` on, a batch at a time, straight into output lines;
// gives where the first other line starts (or `end`), or nullptr when a hand-on failed.
const char* PutPlainBatches(ListLines& lines, const char* at, const char* end) {
  std::uint32_t values[2 * kBatch];
  for (;;) {
    const char* next = at;
    const std::size_t count = ReadPlainLines(lines.mode, at, end, values, &next);
    if (lines.pending + count * kLongestOutputLine > lines.output_size && !HandOnOutput(lines)) {
      return nullptr;
    }
    char* const out = lines.output.get() + lines.pending;
    lines.pending += static_cast<std::size_t>(PutPlainLines(lines.mode, values, count, out) - out);
    if (count < kBatch) return next;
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

void StartListLines(ListLines& lines, Mode mode, std::size_t output_size,
                    bool (*hand_on)(ListLines&), void* owner) {
  lines.mode = mode;
  lines.output = std::make_unique_for_overwrite<char[]>(output_size);
  lines.output_size = output_size;
  lines.pending = 0;
  lines.hand_on = hand_on;
  lines.owner = owner;
  lines.cut.clear();
  lines.overlong = false;
}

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
