// Straightforward forms of two rules, for the tests and fuzzers to check the tool's faster ones
// against: each argument scanned for from the tail's start, and an address read field by field.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "base/text.h"
#include "conversion/read_number.h"

namespace reference {

// Argument n of a command tail (0: the tail itself), found by scanning from the tail's start.
inline tavrix::Text RescannedArgument(const tavrix::Text& tail, std::int32_t n) {
  if (n < 0) return tavrix::Text();
  if (n == 0) return tail;
  std::size_t at = 0;
  std::int32_t counted = 0;
  for (;;) {
    while (at < tail.size() && tail[at] == ' ') ++at;
    if (at == tail.size()) return tavrix::Text();
    std::size_t start = at;
    std::size_t end;
    if (tail[at] == '"') {
      start = ++at;
      while (at < tail.size() && tail[at] != '"') ++at;
      end = at;
      if (at < tail.size()) ++at;
      if (end == start) continue;  // two quotes in a row: no argument
    } else {
      while (at < tail.size() && tail[at] != ' ') ++at;
      end = at;
    }
    if (++counted == n) return tail.substr(start, end - start);
  }
}

// The address's value without shortcuts: split at every point, read each field with ReadNumber
// and round it (ties to even); 0 unless there are exactly four fields, each within 0..255.
inline std::uint32_t AddressFieldByField(const tavrix::Text& address) {
  std::uint32_t value = 0;
  std::size_t start = 0;
  int fields = 0;
  for (std::size_t i = 0; i <= address.size(); ++i) {
    if (i < address.size() && address[i] != '.') continue;
    if (++fields > 4) return 0;
    long double rounded = std::nearbyintl(tavrix::ReadNumber(address.substr(start, i - start)));
    if (!(rounded >= 0 && rounded <= 255)) return 0;
    value = value * 256 + static_cast<std::uint32_t>(rounded);
    start = i + 1;
  }
  return fields == 4 ? value : 0;
}

}  // namespace reference
