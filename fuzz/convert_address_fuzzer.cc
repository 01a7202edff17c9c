// ReadNumber and ConvertAddress on any bytes, NUL included: no crash, no undefined behaviour, a
// finite number, and an address value that agrees with reading its four fields one by one.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/numeric_mode.h"
#include "base/text.h"
#include "conversion/convert_address.h"
#include "conversion/read_number.h"
#include "tests/reference/reference_rules.h"

namespace {

[[noreturn]] void Fail(const char* what, const tavrix::Text& text) {
  std::fprintf(stderr, "%s for the %zu bytes:", what, text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

// The value of a strict address (four fields of one to three decimal digits), found without
// ReadNumber; -1 when the text is not of that form.
std::int64_t StrictAddress(const tavrix::Text& address) {
  std::int64_t value = 0;
  int fields = 0;
  int digits = 0;
  int field = 0;
  for (std::size_t i = 0; i <= address.size(); ++i) {
    if (i == address.size() || address[i] == '.') {
      if (digits == 0 || field > 255 || fields == 4) return -1;
      value = value * 256 + field;
      ++fields;
      digits = field = 0;
    } else if (address[i] >= '0' && address[i] <= '9' && digits < 3) {
      field = field * 10 + (address[i] - '0');
      ++digits;
    } else {
      return -1;
    }
  }
  return fields == 4 ? value : -1;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavrix::LoadNumericMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tavrix::Text text(reinterpret_cast<const char*>(data), size);

  long double number = tavrix::ReadNumber(text);
  if (!std::isfinite(number)) Fail("ReadNumber gave a value that is not finite", text);
  // The view over the fuzzer's own block, which ends exactly where the bytes end.
  long double in_place =
      tavrix::ReadNumber(std::string_view(reinterpret_cast<const char*>(data), size));
  if (std::signbit(in_place) != std::signbit(number) || !(in_place == number)) {
    Fail("ReadNumber over the input's own block differs from a copy", text);
  }

  const tavrix::Text copy = text;
  std::uint32_t value = tavrix::ConvertAddress(text);
  if (text != copy) Fail("ConvertAddress changed its argument", text);
  if (value != reference::AddressFieldByField(text))
    Fail("ConvertAddress disagrees with its fields", text);
  std::int64_t strict = StrictAddress(text);
  if (strict >= 0 && value != strict) Fail("ConvertAddress misreads a plain address", text);
  return 0;
}
