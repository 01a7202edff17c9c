// The list's dotted output lines beyond the number's: an address's canonical dotted form, and a
// block's first and last address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavrix {

// Many values, each in dotted form (none for 0, which marks an invalid address) and the line end,
// from out on; gives the end of what it wrote, at most count times kLongestDottedAddress +
// line_end.size() bytes, of which it may fill more than it gives (up to 16 bytes from a line's
// start).
char* PutAddressDottedLines(const std::uint32_t* values, std::size_t count,
                            std::string_view line_end, char* out);

// Pairs of values, each line the first's dotted form, a blank and the second's, and the line end,
// from out on; values holds the pairs one after the other. Gives the end of what it wrote, at most
// count times 2 * kLongestDottedAddress + 1 + line_end.size() bytes, of which it may fill up to 3
// more than it gives.
char* PutDottedPairLines(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                         char* out);

}  // namespace tavrix
