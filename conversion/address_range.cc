/*
 * Turns the text of an address range into its two bounds, and two bounds into the blocks that
 * cover them exactly. SplitRange only finds where the two addresses lie in the text and leaves
 * their validity to ReadAddress. Both writers share one greedy walk, ForEachCoveringBlock, and
 * differ in the text they put for each block: PutRangeBlocks writes no blank after the last block,
 * while PutBlocksFast writes one and takes it back.
 */
#include "conversion/address_range.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "conversion/convert_address.h"
#include "conversion/field_texts.h"

namespace tavrix {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Calls put(address, prefix) for each of the fewest blocks that cover the range, in order: at each
// step the largest block that starts at the next address and ends within the range.
template <class Put>
inline void ForEachCoveringBlock(AddressRange range, Put put) {
  std::uint64_t first = range.first;
  const std::uint64_t end = std::uint64_t{range.last} + 1;
  do {
    const int aligned = first == 0 ? 32 : std::countr_zero(first);
    const int fits = std::bit_width(end - first) - 1;
    const int bits = std::min(aligned, fits);
    put(static_cast<std::uint32_t>(first), static_cast<unsigned>(32 - bits));
    first += std::uint64_t{1} << bits;
  } while (first < end);
}

// The prefix's one or two digits at out; gives their end.
inline char* PutPrefix(unsigned prefix, char* out) {
  if (prefix >= 10) {
    out[0] = static_cast<char>('0' + prefix / 10);
    out[1] = static_cast<char>('0' + prefix % 10);
    return out + 2;
  }
  out[0] = static_cast<char>('0' + prefix);
  return out + 1;
}

// One line's blocks at out, through the field texts; gives the end, with up to 3 bytes filled
// beyond it.
inline char* PutBlocksFast(AddressRange range, char* out) {
  ForEachCoveringBlock(range, [&out](std::uint32_t address, unsigned prefix) {
    out = PutDottedFields(address, out);
    *out++ = '/';
    out = PutPrefix(prefix, out);
    *out++ = ' ';
  });
  // Drops the blank after the last block; the walk puts at least one block, so there is one to
  // drop.
  return out - 1;
}

}  // namespace

std::optional<RangeSplit> SplitRange(std::string_view range) {
  std::size_t at = 0;
  for (int points = 0; points < 3; ++at) {
    if (at == range.size()) return std::nullopt;
    if (range[at] == '.') ++points;
  }
  while (at < range.size() && IsBlank(range[at])) ++at;
  if (at == range.size()) return std::nullopt;
  ++at;
  while (at < range.size() && !IsBlank(range[at]) && range[at] != '-') ++at;
  if (at == range.size()) return std::nullopt;
  RangeSplit split = {at, at};
  while (split.last_begin < range.size() && IsBlank(range[split.last_begin])) ++split.last_begin;
  if (split.last_begin < range.size() && range[split.last_begin] == '-') ++split.last_begin;
  while (split.last_begin < range.size() && IsBlank(range[split.last_begin])) ++split.last_begin;
  return split;
}

bool RangeLacksLast(std::string_view range) {
  const std::optional<RangeSplit> split = SplitRange(range);
  return !split || split->last_begin == range.size();
}

std::optional<AddressRange> ReadAddressRange(std::string_view range) {
  const std::optional<RangeSplit> split = SplitRange(range);
  if (!split) return std::nullopt;
  const std::optional<std::uint32_t> first = ReadAddress(range.substr(0, split->first_end));
  if (!first) return std::nullopt;
  const std::optional<std::uint32_t> last = ReadAddress(range.substr(split->last_begin));
  // Equal ends pass as a range of one address; a reversed range must stop here, since the walk
  // over its blocks relies on the order.
  if (!last || *first > *last) return std::nullopt;
  return AddressRange{*first, *last};
}

std::size_t PutRangeBlocks(AddressRange range, char* out) {
  char* at = out;
  ForEachCoveringBlock(range, [&at, out](std::uint32_t address, unsigned prefix) {
    if (at != out) *at++ = ' ';
    at += PutDottedAddress(address, at);
    *at++ = '/';
    at = PutPrefix(prefix, at);
  });
  return static_cast<std::size_t>(at - out);
}

char* PutRangeBlockLines(const std::uint32_t* bounds, std::size_t count, std::string_view line_end,
                         char* out) {
  for (std::size_t i = 0; i < count; ++i) {
    // Bytes filled beyond this line's end are overwritten by the line end or by the next line, so
    // the lines must be written in order.
    out = PutBlocksFast({bounds[2 * i], bounds[2 * i + 1]}, out);
    std::memcpy(out, line_end.data(), line_end.size());
    out += line_end.size();
  }
  return out;
}

}  // namespace tavrix
