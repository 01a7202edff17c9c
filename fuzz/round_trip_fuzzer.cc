// The other directions on any bytes: the dotted form of any number reads back as the number, a
// block's first and last numbers contain its address, at the prefix's size and alignment, with the
// prefix or its mask alike, and a range's blocks, read back as blocks, cover it exactly, in order,
// no two of them making one; any text that reads as a number, a block or a range keeps these too.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/decimal_text.h"
#include "base/numeric_mode.h"
#include "base/text.h"
#include "conversion/address_block.h"
#include "conversion/address_range.h"
#include "conversion/convert_address.h"
#include "conversion/dotted_address.h"
#include "conversion/plain_number.h"

namespace {

[[noreturn]] void Fail(const char* what, const tavrix::Text& text) {
  std::fprintf(stderr, "%s for the %zu bytes:", what, text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// The range is a block of the prefix's size, aligned to it, holding the address.
bool Holds(const tavrix::AddressRange& range, std::uint32_t address, std::uint32_t prefix) {
  const std::uint64_t size = std::uint64_t{1} << (tavrix::kLongestPrefix - prefix);
  return range.first <= address && address <= range.last &&
         std::uint64_t{range.last} - range.first + 1 == size && range.first % size == 0;
}

// The prefix of a block text: the plain number after its last "/", else the prefix of the mask
// there, or 32 without a "/".
std::optional<std::uint32_t> PrefixOf(std::string_view block) {
  std::size_t slash = block.rfind('/');
  if (slash == std::string_view::npos) return tavrix::kLongestPrefix;
  if (auto prefix = tavrix::ReadPlainNumber(block.substr(slash + 1), tavrix::kLongestPrefix)) {
    return prefix;
  }
  const std::optional<std::uint32_t> mask = tavrix::ReadAddress(block.substr(slash + 1));
  return mask ? tavrix::PrefixOfMask(*mask) : std::nullopt;
}

// The range's blocks, read back one by one, cover it exactly and in order, and no two neighbours
// of one size make a block of twice that size, which fewer blocks would have used.
bool CoversExactly(const tavrix::AddressRange& range) {
  char text[tavrix::kLongestRangeBlocks];
  const std::string_view blocks(text, tavrix::PutRangeBlocks(range, text));
  std::uint64_t next = range.first;
  std::optional<tavrix::AddressRange> before;
  for (std::size_t at = 0; at <= blocks.size();) {
    std::size_t blank = blocks.find(' ', at);
    if (blank == std::string_view::npos) blank = blocks.size();
    const std::optional<tavrix::AddressRange> block =
        tavrix::ReadAddressBlock(blocks.substr(at, blank - at));
    if (!block || block->first != next) return false;
    const std::uint64_t size = std::uint64_t{block->last} - block->first + 1;
    if (before && std::uint64_t{before->last} - before->first + 1 == size &&
        before->first % (2 * size) == 0) {
      return false;
    }
    before = block;
    next = std::uint64_t{block->last} + 1;
    at = blank + 1;
  }
  return next == std::uint64_t{range.last} + 1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavrix::LoadNumericMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrix::Text text(reinterpret_cast<const char*>(data), size);

  // The first four bytes as a number, the fifth as a prefix.
  std::uint32_t number = 0;
  std::memcpy(&number, data, size < 4 ? size : 4);
  const std::uint32_t prefix =
      size > 4 ? data[4] % (tavrix::kLongestPrefix + 1) : tavrix::kLongestPrefix;
  const tavrix::Text dotted = tavrix::DottedAddress(number);
  if (tavrix::ReadAddress(dotted) != number) Fail("the dotted form does not read back", text);
  if (tavrix::ConvertAddress(dotted) != number) Fail("ConvertAddress misreads a dotted form", text);
  if (tavrix::ReadPlainNumber(tavrix::DecimalText(number), 4294967295) != number) {
    Fail("the number's digits do not read back", text);
  }
  const tavrix::Text block = dotted + "/" + tavrix::DecimalText(prefix);
  std::optional<tavrix::AddressRange> range = tavrix::ReadAddressBlock(block);
  if (!range || !Holds(*range, number, prefix)) Fail("the block does not hold its address", text);
  const std::uint32_t mask =
      prefix == 0 ? 0 : ~std::uint32_t{0} << (tavrix::kLongestPrefix - prefix);
  std::optional<tavrix::AddressRange> masked =
      tavrix::ReadAddressBlock(dotted + "/" + tavrix::DottedAddress(mask));
  if (!masked || masked->first != range->first || masked->last != range->last) {
    Fail("the block with its mask is not the block with its prefix", text);
  }
  // The next four bytes as the range's other end.
  std::uint32_t other = 0;
  if (size > 5) std::memcpy(&other, data + 5, size < 9 ? size - 5 : 4);
  const tavrix::AddressRange ends = {std::min(number, other), std::max(number, other)};
  if (!CoversExactly(ends)) Fail("the range's blocks do not cover it exactly", text);
  if (prefix == tavrix::kLongestPrefix &&
      !(tavrix::ReadAddressBlock(dotted) && tavrix::ReadAddressBlock(dotted)->first == number)) {
    Fail("an address alone is not its block of one", text);
  }

  // The input itself as a number and as a block.
  if (std::optional<std::uint32_t> read = tavrix::ReadPlainNumber(text, 4294967295)) {
    if (tavrix::ReadAddress(tavrix::DottedAddress(*read)) != *read)
      Fail("a read number does not come back", text);
  }
  if (std::optional<tavrix::AddressRange> read = tavrix::ReadAddressBlock(text)) {
    std::string_view whole = text;
    std::optional<std::uint32_t> address = tavrix::ReadAddress(whole.substr(0, whole.rfind('/')));
    std::optional<std::uint32_t> read_prefix = PrefixOf(whole);
    if (!address || !read_prefix || !Holds(*read, *address, *read_prefix)) {
      Fail("a block read from the input does not hold its address", text);
    }
  }
  if (std::optional<tavrix::AddressRange> read = tavrix::ReadAddressRange(text)) {
    if (!CoversExactly(*read)) Fail("a range read from the input is not covered exactly", text);
  }
  return 0;
}
