// An address range, FIRST-LAST or FIRST LAST, and the fewest blocks that cover it exactly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "conversion/address_block.h"
#include "conversion/dotted_address.h"

namespace tavrix {

// Where FIRST ends and LAST begins in a range's text.
struct RangeSplit {
  std::size_t first_end;
  std::size_t last_begin;
};

// The split of a range's text. FIRST runs past its third point and the first byte after that
// point that is no blank (a sign of its last field may stand there); it ends at the next blank
// (space or tab) or "-". Between FIRST and LAST stand blanks, at most one "-", and blanks, so
// "1.2.3.4-5.6.7.8", "1.2.3.4 5.6.7.8" and "1.2.3.4 - 5.6.7.8" split alike. Nothing when no such
// separator follows FIRST; LAST may be empty.
std::optional<RangeSplit> SplitRange(std::string_view range);

// Whether the text still lacks its LAST: no separator, or nothing after it.
bool RangeLacksLast(std::string_view range);

// The range of FIRST-LAST (or its other forms above), both ends read as ReadAddress reads them (the
// same lenient fields, 0.0.0.0 valid); nothing when either is not valid or FIRST comes after LAST.
// The lenient reading relies on the numeric mode, as ReadAddress does.
std::optional<AddressRange> ReadAddressRange(std::string_view range);

// The most blocks that a range needs (0.0.0.1 to 255.255.255.254), and the longest text of them,
// each "255.255.255.255/32" at most, one blank between.
inline constexpr std::size_t kMostRangeBlocks = 62;
inline constexpr std::size_t kLongestRangeBlocks =
    kMostRangeBlocks * (kLongestDottedAddress + 3) + kMostRangeBlocks - 1;

// The fewest blocks that cover the range exactly, in order, each ADDRESS/PREFIX in dotted form,
// one blank between, written at out, which has room for kLongestRangeBlocks; gives the count.
std::size_t PutRangeBlocks(AddressRange range, char* out);

// Many ranges, their first and last numbers one after the other in bounds, each as its blocks and
// the line end, from out on; gives the end of what it wrote, at most count times
// kLongestRangeBlocks + line_end.size() bytes, of which it may fill up to 3 more than it gives.
char* PutRangeBlockLines(const std::uint32_t* bounds, std::size_t count, std::string_view line_end,
                         char* out);

}  // namespace tavrix
