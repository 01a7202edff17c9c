/*
 * Recognises mode words and turns one operand into output bytes for the chosen mode. PutConverted
 * picks one writer per mode; each writes straight into the caller's buffer and returns the byte
 * count. A count of 0 means invalid input, for which InvalidMessage has the matching text.
 */
#include "flow/mode.h"

#include <cstdint>
#include <optional>

#include "base/text_ops.h"
#include "conversion/address_block.h"
#include "conversion/convert_address.h"
#include "conversion/dotted_address.h"
#include "conversion/plain_number.h"

namespace tavrix {

namespace {

constexpr std::uint32_t kLargestNumber = 4294967295;

// A number's dotted form; 0 bytes when the text is not a plain decimal number of 32 bits.
std::size_t PutNumberAddress(std::string_view number, char* out) {
  // The test below is for a value being present, not for its being nonzero, so the number 0 still
  // gets a dotted form.
  std::optional<std::uint32_t> value = ReadPlainNumber(number, kLargestNumber);
  return value ? static_cast<std::size_t>(PutDottedAddress(*value, out)) : 0;
}

// A block's first and last numbers, one blank between; 0 bytes when the text is not a block.
std::size_t PutBlockRange(std::string_view block, char* out) {
  std::optional<AddressRange> range = ReadAddressBlock(block);
  if (!range) return 0;
  // The range 3232235520 to 3232235775 takes 10 + 1 + 10 = 21 bytes.
  std::size_t length = static_cast<std::size_t>(PutDecimalDigits(range->first, out));
  out[length++] = ' ';
  return length + static_cast<std::size_t>(PutDecimalDigits(range->last, out + length));
}

}  // namespace

Mode ModeOfWord(const Text& argument) {
  // The size test comes first, so both characters exist when they are read; "/r8" counts as an
  // address.
  if (argument.size() != 2 || (argument[0] != '/' && argument[0] != '-')) return Mode::kAddress;
  const Text letter = UpperCase(argument.substr(1));
  if (letter == "R") return Mode::kNumber;
  if (letter == "C") return Mode::kBlock;
  return Mode::kAddress;
}

std::size_t PutAddressNumber(std::string_view address, char* out) {
  std::uint32_t value = ConvertAddress(address);
  return value != 0 ? static_cast<std::size_t>(PutDecimalDigits(value, out)) : 0;
}

std::size_t PutConverted(Mode mode, std::string_view operand, char* out) {
  switch (mode) {
    case Mode::kNumber:
      return PutNumberAddress(operand, out);
    case Mode::kBlock:
      return PutBlockRange(operand, out);
    case Mode::kAddress:
      break;
  }
  // Standing after the switch, this return also covers a value outside the enumerators.
  return PutAddressNumber(operand, out);
}

const char* InvalidMessage(Mode mode) {
  switch (mode) {
    case Mode::kNumber:
      return "Invalid number!";
    case Mode::kBlock:
      return "Invalid address block!";
    case Mode::kAddress:
      break;
  }
  return "Invalid IP address!";
}

}  // namespace tavrix
