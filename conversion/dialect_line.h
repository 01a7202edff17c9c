// The dialect check: how the strict reading, inet_aton's, the URL Standard's and the tool's own
// read one string, side by side, as one tab-separated line.
#pragma once

#include <cstddef>
#include <string_view>

#include "conversion/dialect_tags.h"
#include "conversion/dotted_address.h"

namespace tavrix {

// The longest string that is judged, in bytes: the longest name that DNS carries, and more.
inline constexpr std::size_t kLongestJudgedString = 255;

// The most bytes of a dialect line: "conflict", four addresses, the tags, the string with every
// byte written "\xHH", and the tabs between.
inline constexpr std::size_t kLongestDialectLine =
    8 + 4 * (1 + kLongestDottedAddress) + 1 + kLongestDialectTags + 1 + 4 * kLongestJudgedString;

// The line "VERDICT STRICT BSD WHATWG TAVRIX TAGS INPUT", tab-separated, for `text`, written at
// `out`, which has room for kLongestDialectLine; gives its count of bytes, 0 when `text` is longer
// than kLongestJudgedString. Each reading is a dotted address or "-" (no address), the URL's "?"
// when it is not judged; the tool's own is the address mode's, 0.0.0.0 "-" as there. The verdict
// is "conflict" when two readings give different addresses, else "split" when some give one and
// some none, "same" when all give the same, "none" when none gives one; a "?" takes no part. The
// tags are ReadDialectTags's; the string's bytes below 32, 127, those above it and the
// backslash are written "\xHH".
std::size_t PutDialectLine(std::string_view text, char* out);

// Whether a dialect line's readings disagree: its verdict is "split" or "conflict".
bool DialectLineDisagrees(std::string_view line);

}  // namespace tavrix
