// The block list's plain lines: runs of plain blocks with a prefix and of plain masked blocks, one
// after the other, each run read by the batch reader of its form in one instruction set.
#include "conversion/plain_pair.h"
#include "conversion/plain_quad.h"

namespace tavrix {

namespace {

using ReadBatch = std::size_t (*)(const char*, const char*, std::uint32_t*, std::size_t,
                                  const char**);

// The lines from `at` on through `read_blocks` and `read_masked_blocks` by turns, until neither
// takes a line or `most` are read.
std::size_t ReadBlockLines(ReadBatch read_blocks, ReadBatch read_masked_blocks, const char* at,
                           const char* end, std::uint32_t* bounds, std::size_t most,
                           const char** next) {
  std::size_t count = 0;
  for (;;) {
    count += read_blocks(at, end, bounds + 2 * count, most - count, &at);
    if (count == most) break;
    const std::size_t masked = read_masked_blocks(at, end, bounds + 2 * count, most - count, &at);
    count += masked;
    if (masked == 0 || count == most) break;
  }
  *next = at;
  return count;
}

}  // namespace

std::size_t ReadPlainBlockLinesPortable(const char* at, const char* end, std::uint32_t* bounds,
                                        std::size_t most, const char** next) {
  return ReadBlockLines(ReadPlainBlocksPortable, ReadPlainMaskedBlocksPortable, at, end, bounds,
                        most, next);
}

std::size_t ReadPlainBlockLinesSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                     std::size_t most, const char** next) {
  return ReadBlockLines(ReadPlainBlocksSsse3, ReadPlainMaskedBlocksSsse3, at, end, bounds, most,
                        next);
}

}  // namespace tavrix
