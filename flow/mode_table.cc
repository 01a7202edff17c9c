// The modes' table: each mode's row, and the steps that turn an operand into its output. A new mode
// is a row here, its conversion in conversion/ and its tests.
#include <optional>

#include "base/decimal_text.h"
#include "conversion/address_block.h"
#include "conversion/address_range.h"
#include "conversion/convert_address.h"
#include "conversion/dialect_line.h"
#include "conversion/dotted_address.h"
#include "conversion/dotted_lines.h"
#include "conversion/plain_number.h"
#include "conversion/plain_number_line.h"
#include "conversion/plain_pair.h"
#include "conversion/plain_quad.h"
#include "flow/mode.h"

namespace tavrix {

namespace {

constexpr std::uint32_t kLargestNumber = 4294967295;

// An address's number in decimal; 0 bytes when the address is not valid (0.0.0.0 included).
std::size_t PutAddressNumber(std::string_view address, char* out) {
  const std::uint32_t value = ConvertAddress(address);
  return value != 0 ? static_cast<std::size_t>(PutDecimalDigits(value, out)) : 0;
}

// An address's canonical dotted form; 0 bytes when it is not valid, as for its number.
std::size_t PutAddressDotted(std::string_view address, char* out) {
  const std::uint32_t value = ConvertAddress(address);
  return value != 0 ? static_cast<std::size_t>(PutDottedAddress(value, out)) : 0;
}

// A number's dotted form; 0 bytes when the text is not a plain decimal number of 32 bits.
std::size_t PutNumberAddress(std::string_view number, char* out) {
  const std::optional<std::uint32_t> value = ReadPlainNumber(number, kLargestNumber);
  return value ? static_cast<std::size_t>(PutDottedAddress(*value, out)) : 0;
}

// A block's first and last numbers, or addresses, one blank between; 0 bytes when the text is no
// block.
template <int (*kPut)(std::uint32_t, char*)>
std::size_t PutBlockBounds(std::string_view block, char* out) {
  const std::optional<AddressRange> range = ReadAddressBlock(block);
  if (!range) return 0;
  std::size_t length = static_cast<std::size_t>(kPut(range->first, out));
  out[length++] = ' ';
  return length + static_cast<std::size_t>(kPut(range->last, out + length));
}

// A range's blocks; 0 bytes when the text is no range.
std::size_t PutRangeBlocksOf(std::string_view range, char* out) {
  const std::optional<AddressRange> read = ReadAddressRange(range);
  return read ? PutRangeBlocks(*read, out) : 0;
}

// A block on the command line lacks its mask or prefix while it has no "/".
bool BlockLacksMask(std::string_view block) { return block.find('/') == std::string_view::npos; }

// The second parts: a block's mask or prefix, a range's last address.
constexpr SecondPart kBlockMask = {BlockLacksMask, '/'};
constexpr SecondPart kRangeLast = {RangeLacksLast, ' '};

// The fast paths: plain quads, plain numbers, plain blocks (with a prefix or a mask), plain
// ranges.
constexpr PlainLines kPlainQuads = {ReadPlainQuads, 1, PutDecimalLines, PutAddressDottedLines,
                                    true};
constexpr PlainLines kPlainNumbers = {ReadPlainNumberLines, 1, PutDottedLines, PutDottedLines,
                                      false};
constexpr PlainLines kPlainBlocks = {ReadPlainBlockLines, 2, PutDecimalPairLines,
                                     PutDottedPairLines, false};
constexpr PlainLines kPlainRanges = {ReadPlainRanges, 2, PutRangeBlockLines, PutRangeBlockLines,
                                     false};

constexpr ModeRow kModes[] = {
    // An address to its number: the tool's first direction, with no word.
    {0, "Invalid IP address!", PutAddressNumber, PutAddressDotted, kLongestDottedAddress, nullptr,
     &kPlainQuads, nullptr},
    // /r: a number to its dotted form.
    {'R', "Invalid number!", PutNumberAddress, PutNumberAddress, kLongestDottedAddress, nullptr,
     &kPlainNumbers, nullptr},
    // /c: a block (ADDRESS/PREFIX, ADDRESS/MASK, or ADDRESS MASK as two arguments) to its first and
    // last numbers.
    {'C', "Invalid address block!", PutBlockBounds<PutDecimalDigits>,
     PutBlockBounds<PutDottedAddress>, 2 * kLongestDottedAddress + 1, &kBlockMask, &kPlainBlocks,
     nullptr},
    // /s: a range (FIRST-LAST, or FIRST LAST as two arguments) to the fewest blocks that cover it.
    {'S', "Invalid address range!", PutRangeBlocksOf, PutRangeBlocksOf, kLongestRangeBlocks,
     &kRangeLast, &kPlainRanges, nullptr},
    // /a: a string to how the strict rules, inet_aton's, the URL Standard's and the address mode
    // read it, one line whose readings' disagreement asks for status 2. Its output is dotted
    // already.
    {'A', "Invalid string!", PutDialectLine, PutDialectLine, kLongestDialectLine, nullptr, nullptr,
     DialectLineDisagrees},
};

// The letters that switches take: no mode word may use them.
constexpr bool IsSwitchLetter(char letter) {
  return letter == 'B' || letter == 'D' || letter == 'E' || letter == 'H' || letter == '?';
}

// Every row's message there, its longest output within kLongestConverted, its word an upper-case
// letter that no switch and no other row takes, its joiner given where it takes a second argument,
// its plain lines' values within kMostValuesPerLine; the address first, without a word.
constexpr bool RowsAreComplete() {
  for (std::size_t i = 0; i < std::size(kModes); ++i) {
    const ModeRow& row = kModes[i];
    const bool word_fits =
        i == 0 ? row.letter == 0
               : row.letter >= 'A' && row.letter <= 'Z' && !IsSwitchLetter(row.letter);
    if (!word_fits || row.message == nullptr || row.longest > kLongestConverted ||
        (row.second_part != nullptr && row.second_part->joiner == 0) ||
        (row.plain != nullptr &&
         (row.plain->values_per_line == 0 || row.plain->values_per_line > kMostValuesPerLine))) {
      return false;
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (kModes[j].letter == row.letter) return false;
    }
  }
  return true;
}
static_assert(RowsAreComplete(), "a row of the modes' table is incomplete or repeats a word");
static_assert(kLongestDialectLine == kLongestConverted);

}  // namespace

std::span<const ModeRow> Modes() { return kModes; }

}  // namespace tavrix
