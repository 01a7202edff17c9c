// Plain quads: lines of four fields of 1 to 3 decimal digits, separated by single points and
// ended by LF or CR LF, read in one step each. They are the lines on which ConvertAddress reads
// every field as plain digits, so their value is the integer that the digits spell; any other
// line is left to ConvertAddress. Plain blocks are a plain quad, "/" and a prefix.
#pragma once

#include <cstddef>
#include <cstdint>

#include "conversion/address_block.h"

namespace tavrix {

// The bytes that a reader may look at from a line's start: the longest plain quad, its CR and
// its LF.
inline constexpr std::size_t kPlainQuadWindow = 17;

// Reads the plain quad at the start of at, of which kPlainQuadWindow bytes are readable. Gives
// the bytes of the line with its line end, or 0 when the line is not a plain quad; *value is the
// quad's value, or 0 when a field exceeds 255 (as for 0.0.0.0), ConvertAddress's result either way.
// The portable form and the SSSE3 form, which only a processor with SSSE3 may run.
std::size_t ReadPlainQuadPortable(const char* at, std::uint32_t* value);
std::size_t ReadPlainQuadSsse3(const char* at, std::uint32_t* value);

// Whether this processor runs the SSSE3 form.
bool PlainQuadSsse3Available();

// Reads plain quads one after the other from `at` on, while at least kPlainQuadWindow bytes remain
// before `end`, at most `most` of them, in the fastest form that the processor runs; stops at the
// first line that is not one. Gives how many it read, with their values in `values`; *`next` is
// where the next line starts. Reads no byte at or past `end`.
std::size_t ReadPlainQuads(const char* at, const char* end, std::uint32_t* values, std::size_t most,
                           const char** next);
// The two forms of it, which the proof checks apart; the SSSE3 form only where it is available.
std::size_t ReadPlainQuadsPortable(const char* at, const char* end, std::uint32_t* values,
                                   std::size_t most, const char** next);
std::size_t ReadPlainQuadsSsse3(const char* at, const char* end, std::uint32_t* values,
                                std::size_t most, const char** next);

// Plain blocks: a plain quad whose fields are 0 to 255, "/", and a prefix of 1 or 2 digits of 0 to
// 32, ended by LF or CR LF. They are the lines on which ReadAddressBlock reads the address's fields
// and the prefix as plain digits, so their range is that of the quad's value and the prefix; any
// other line is left to ReadAddressBlock.

// The bytes that a block reader may look at from a line's start: the longest plain block, its CR
// and its LF.
inline constexpr std::size_t kPlainBlockWindow = 20;

// Reads the plain block at the start of at, of which kPlainBlockWindow bytes are readable. Gives
// the bytes of the line with its line end, or 0 when the line is not a plain block; *range is the
// block's range. The portable form and the SSSE3 form, which only a processor with SSSE3 may run.
std::size_t ReadPlainBlockPortable(const char* at, AddressRange* range);
std::size_t ReadPlainBlockSsse3(const char* at, AddressRange* range);

// Reads plain blocks one after the other from `at` on, while at least kPlainBlockWindow bytes
// remain before `end`, at most `most` of them, in the fastest form that the processor runs; stops
// at the first line that is not one. Gives how many it read, each range's first and last number one
// after the other in `bounds` (twice as many); *`next` is where the next line starts. Reads no byte
// at or past `end`.
std::size_t ReadPlainBlocks(const char* at, const char* end, std::uint32_t* bounds,
                            std::size_t most, const char** next);
// The two forms of it, which the proof checks apart; the SSSE3 form only where it is available.
std::size_t ReadPlainBlocksPortable(const char* at, const char* end, std::uint32_t* bounds,
                                    std::size_t most, const char** next);
std::size_t ReadPlainBlocksSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                 std::size_t most, const char** next);

}  // namespace tavrix
