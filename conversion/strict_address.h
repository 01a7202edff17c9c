// The strict reading of an address: dotted decimal as the standards for host names and URLs
// define it, the reading of inet_pton and of strict address libraries.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrix {

// The value of exactly four fields joined by points, each one to three decimal digits without a
// leading zero ("0" itself is a field) and at most 255, with nothing else in the text; nothing
// for any other text.
std::optional<std::uint32_t> ReadStrictAddress(std::string_view text);

}  // namespace tavrix
