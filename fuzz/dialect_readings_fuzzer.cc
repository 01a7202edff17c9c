// The dialect check on any bytes: its classic reading against glibc's inet_aton and its strict
// reading against inet_pton, value for value; its line within its bound, seven fields, the string
// read back from its written bytes, and a verdict that follows from the four readings.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/numeric_mode.h"
#include "conversion/classic_address.h"
#include "conversion/dialect_line.h"
#include "conversion/strict_address.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  __builtin_printf("dialect_readings_fuzzer: %s\n", what);
  std::abort();
}

// The C library's reading of the text up to its first NUL, as a C caller hands it over.
std::optional<std::uint32_t> LibcReading(const std::string& text, bool strict) {
  in_addr address{};
  const bool read = strict ? inet_pton(AF_INET, text.c_str(), &address) == 1
                           : inet_aton(text.c_str(), &address) != 0;
  if (!read) return std::nullopt;
  return ntohl(address.s_addr);
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    const std::size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab - from));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}

// The string that a line's INPUT field writes: its "\xHH" read back.
std::string ReadBack(std::string_view written) {
  std::string text;
  for (std::size_t at = 0; at < written.size(); ++at) {
    if (written[at] == '\\' && at + 3 < written.size() && written[at + 1] == 'x') {
      text += static_cast<char>(
          std::strtol(std::string(written.substr(at + 2, 2)).c_str(), nullptr, 16));
      at += 3;
    } else {
      text += written[at];
    }
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tavrix::LoadNumericMode();
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (tavrix::ReadClassicAddress(text) != LibcReading(text, false)) {
    Fail("the classic reading is not inet_aton's");
  }
  if (text.find('\0') == std::string::npos &&
      tavrix::ReadStrictAddress(text) != LibcReading(text, true)) {
    Fail("the strict reading is not inet_pton's");
  }

  char out[tavrix::kLongestDialectLine];
  const std::size_t length = tavrix::PutDialectLine(text, out);
  if (size > tavrix::kLongestJudgedString) {
    if (length != 0) Fail("a string too long was judged");
    return 0;
  }
  const std::string_view line(out, length);
  const std::vector<std::string_view> fields = Fields(line);
  if (length == 0 || length > tavrix::kLongestDialectLine || fields.size() != 7) {
    Fail("the line is not seven fields within its bound");
  }
  if (ReadBack(fields[6]) != text) Fail("the string does not read back from its line");

  // The verdict from the readings: differing addresses, or an address beside a "-".
  std::string_view address;
  bool conflict = false, some_address = false, some_none = false;
  for (std::size_t i = 1; i <= 4; ++i) {
    if (fields[i] == "?") continue;
    if (fields[i] == "-") {
      some_none = true;
      continue;
    }
    conflict |= some_address && fields[i] != address;
    address = fields[i];
    some_address = true;
  }
  const std::string_view verdict = conflict                    ? "conflict"
                                   : some_address && some_none ? "split"
                                   : some_address              ? "same"
                                                               : "none";
  if (fields[0] != verdict) Fail("the verdict does not follow from the readings");
  if (tavrix::DialectLineDisagrees(line) != (conflict || (some_address && some_none))) {
    Fail("the line's disagreement is not its verdict's");
  }
  return 0;
}
