// The classic reading of an address, inet_aton's: the reading of the C library's resolver, of
// getaddrinfo and of much software that hands a host to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tavrix {

// The value of one to four parts joined by points (a.b.c.d, a.b.c, a.b or a), where the last part
// fills the bytes that the others leave (at most 255 each before it); each part starts with a
// digit and is hexadecimal after "0x" or "0X" (one hex digit at least), octal after a leading "0",
// decimal otherwise. The text ends at its first NUL, as a C string does, and white space (space,
// tab, line feed, vertical tab, form feed, carriage return) right after the last part ends the
// address, whatever follows it. Nothing for any other text.
std::optional<std::uint32_t> ReadClassicAddress(std::string_view text);

}  // namespace tavrix
