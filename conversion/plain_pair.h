// Plain pairs: two plain quads (fields of 1 to 3 digits, 0 to 255, between single points) with one
// byte between them, ended by LF or CR LF, read in one step each. "/" between them makes a plain
// masked block, its second quad a contiguous mask; "-" or one blank makes a plain range, its first
// address not after its last. They are the lines on which ReadAddressBlock and ReadAddressRange
// read every field as plain digits; any other line is left to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/address_block.h"

namespace tavrix {

// The bytes that a pair reader may look at from a line's start: the longest plain pair, its CR
// and its LF.
inline constexpr std::size_t kPlainPairWindow = 33;

// Reads the plain masked block at the start of `at`, of which kPlainPairWindow bytes are
// readable. Gives the bytes of the line with its line end, or 0 when the line is not one; *`range`
// is the block's range. The portable form, and the SSSE3 form, which finds the fields through the
// line's non-digits and which only a processor with SSSE3 may run (PlainQuadSsse3Available).
std::size_t ReadPlainMaskedBlockPortable(const char* at, AddressRange* range);
std::size_t ReadPlainMaskedBlockSsse3(const char* at, AddressRange* range);

// Reads the plain range at the start of `at`, of which kPlainPairWindow bytes are readable. Gives
// the bytes of the line with its line end, or 0 when the line is not one; *`range` is the range.
// The portable form and the SSSE3 form, as above.
std::size_t ReadPlainRangePortable(const char* at, AddressRange* range);
std::size_t ReadPlainRangeSsse3(const char* at, AddressRange* range);

// Reads plain masked blocks one after the other from `at` on, while at least kPlainPairWindow bytes
// remain before `end`, at most `most` of them; stops at the first line that is not one. Gives how
// many it read, each range's first and last number one after the other in `bounds`; *`next` is
// where the next line starts. Reads no byte at or past `end`. The portable form and the SSSE3 form,
// which only a processor with SSSE3 may run; the proof checks them apart.
std::size_t ReadPlainMaskedBlocksPortable(const char* at, const char* end, std::uint32_t* bounds,
                                          std::size_t most, const char** next);
std::size_t ReadPlainMaskedBlocksSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                       std::size_t most, const char** next);

// Reads plain ranges as ReadPlainMaskedBlocks* reads masked blocks, in the fastest form that the
// processor runs; and its two forms, as above.
std::size_t ReadPlainRanges(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next);
std::size_t ReadPlainRangesPortable(const char* at, const char* end, std::uint32_t* bounds,
                                    std::size_t most, const char** next);
std::size_t ReadPlainRangesSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                 std::size_t most, const char** next);

// The block list's plain lines, in either form: plain blocks with a prefix (while
// kPlainBlockWindow bytes remain) and plain masked blocks (while kPlainPairWindow remain), one run
// of each form after the other, at most `most` lines; stops at the first line that neither takes,
// or that lacks its window. Gives how many it read, their ranges in `bounds` as ReadPlainBlocks
// gives them; *`next` is where the next line starts. In the fastest form that the processor runs;
// and its two forms, each over the block and masked-block readers of its instruction set.
std::size_t ReadPlainBlockLines(const char* at, const char* end, std::uint32_t* bounds,
                                std::size_t most, const char** next);
std::size_t ReadPlainBlockLinesPortable(const char* at, const char* end, std::uint32_t* bounds,
                                        std::size_t most, const char** next);
std::size_t ReadPlainBlockLinesSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                     std::size_t most, const char** next);

}  // namespace tavrix
