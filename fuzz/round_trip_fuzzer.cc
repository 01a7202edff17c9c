// The two other directions on any bytes: the dotted form of any number reads back as the number,
// and a block's first and last numbers contain its address, at the prefix's size and alignment;
// any text that reads as a number or a block keeps these too.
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

// The prefix of a block text: the plain number after its last "/", or 32 without one.
std::optional<std::uint32_t> PrefixOf(std::string_view block) {
  std::size_t slash = block.rfind('/');
  if (slash == std::string_view::npos) return tavrix::kLongestPrefix;
  return tavrix::ReadPlainNumber(block.substr(slash + 1), tavrix::kLongestPrefix);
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
  return 0;
}
