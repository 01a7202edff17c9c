// Plain blocks in SSSE3: the plain-quad kernel on the address, the prefix read back from the line's
// end.
#include "conversion/plain_quad.h"
#include "conversion/plain_quad_ssse3.h"

#ifdef TAVRIX_SSSE3

#include "conversion/plain_fields.h"

namespace tavrix {

namespace {

using namespace ssse3;

// The block at `line`: the quad ends at the first byte that is neither a digit nor a point, which
// must be its "/", within the 16. Reads [line, line + 20) at most.
TAVRIX_SSSE3 inline std::size_t ReadBlock(const char* line, AddressRange* range) {
  const Classified classified = Classify(line);
  const unsigned others = classified.others();
  if (others == 0) return 0;
  const unsigned length = LowestBit(others);
  if (line[length] != '/') return 0;
  std::uint32_t quad = 0;
  bool over = false;
  if (!QuadFields(classified, length, &quad, &over) || over) return 0;
  std::uint32_t prefix = 0;
  const std::size_t rest =
      ReadPrefix(reinterpret_cast<const unsigned char*>(line) + length + 1, &prefix);
  if (rest == 0) return 0;
  *range = BlockRange(quad, prefix);
  return length + 1 + rest;
}

// The block at `line` whose first LF is at `line + lf`: the quad ends at the first byte that is
// neither a digit nor a point, its "/"; between it and the LF, or a CR right before it, stand 1 or
// 2 digits. The prefix is read back from the line's end, which the LF gives, not from the "/",
// which the quad's bytes give, so that the two reads overlap; its one or two digits are told apart
// by arithmetic, not a branch, as they alternate at random in a list. Reads [line, line + 16) and
// the bytes before the LF.
TAVRIX_SSSE3 inline bool ReadKnownBlock(const char* line, std::size_t lf, AddressRange* range) {
  // From the shortest, "0.0.0.0/0", to the longest with its CR.
  constexpr std::size_t kShortestBlock = 9;
  if (lf - kShortestBlock > kPlainBlockWindow - 1 - kShortestBlock) return false;
  const Classified classified = Classify(line);
  const unsigned slashes = EqualMask(Load16(line), '/');
  const unsigned slash = LowestBit(classified.others() | 0x10000u);
  const std::size_t end = lf - static_cast<std::size_t>(line[lf - 1] == '\r');
  const std::size_t digits = end - slash - 1;
  const unsigned units = static_cast<unsigned char>(line[end - 1]) - unsigned{'0'};
  const unsigned tens = static_cast<unsigned char>(line[end - 2]) - unsigned{'0'};
  const unsigned two = static_cast<unsigned>(digits == 2);
  const unsigned prefix = units + two * 10 * tens;
  const unsigned bad = static_cast<unsigned>(((slashes >> slash) & 1) == 0) |
                       static_cast<unsigned>(digits - 1 > 1) | static_cast<unsigned>(units > 9) |
                       (two & static_cast<unsigned>(tens > 9)) |
                       static_cast<unsigned>(prefix > kLongestPrefix);
  if (bad != 0) return false;
  std::uint32_t quad = 0;
  bool over = false;
  if (!QuadFields(classified, slash, &quad, &over) || over) return false;
  *range = BlockRange(quad, prefix);
  return true;
}

// Plain blocks for the batch loop: a block's first and last number a line.
struct BlockLines {
  static constexpr std::size_t kWindow = kPlainBlockWindow;
  static constexpr std::size_t kValues = 2;
  TAVRIX_SSSE3 static bool ReadKnownLine(const char* line, std::size_t lf, std::uint32_t* out) {
    AddressRange range;
    if (!ReadKnownBlock(line, lf, &range)) return false;
    out[0] = range.first;
    out[1] = range.last;
    return true;
  }
  TAVRIX_SSSE3 static std::size_t ReadLine(const char* line, std::uint32_t* out) {
    AddressRange range;
    const std::size_t taken = ReadBlock(line, &range);
    if (taken != 0) {
      out[0] = range.first;
      out[1] = range.last;
    }
    return taken;
  }
};

}  // namespace

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainBlockSsse3(const char* at,
                                                                AddressRange* range) {
  return ReadBlock(at, range);
}

TAVRIX_SSSE3 TAVRIX_ALIGN_STACK std::size_t ReadPlainBlocksSsse3(const char* at, const char* end,
                                                                 std::uint32_t* bounds,
                                                                 std::size_t most,
                                                                 const char** next) {
  return ReadLines<BlockLines>(at, end, bounds, most, next);
}

}  // namespace tavrix

#else

namespace tavrix {

std::size_t ReadPlainBlockSsse3(const char* at, AddressRange* range) {
  return ReadPlainBlockPortable(at, range);
}

std::size_t ReadPlainBlocksSsse3(const char* at, const char* end, std::uint32_t* bounds,
                                 std::size_t most, const char** next) {
  return ReadPlainBlocksPortable(at, end, bounds, most, next);
}

}  // namespace tavrix

#endif
