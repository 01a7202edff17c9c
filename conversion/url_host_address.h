// The URL reading of an address: the URL Standard's parse of "http://" + text + "/", as browsers
// and URL libraries read a host, down to its IPv4 parser.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrix {

// What the URL's host is: an IPv4 address (its value), no address (the URL fails, or its host is
// a name or an IPv6 address), or not judged: the host holds a byte above 127 after its
// percent-decoding, which only the standard's full Unicode mapping reads.
enum class UrlHost { kAddress, kNoAddress, kNotJudged };

struct UrlHostReading {
  UrlHost host;
  std::uint32_t address;  // when host is kAddress
};

// The host of the URL "http://" + text + "/": tabs, line feeds and carriage returns removed, the
// slashes and backslashes in front skipped, the authority up to the first "/", "?", "#" or
// backslash, the host after its last "@" and before a ":" whose port must be decimal digits up
// to 65535; the host percent-decoded and lower-cased, failing on a forbidden code point, and read
// by the IPv4 parser when its last label is a number ("ends in a number"): one to four parts,
// each hexadecimal after "0x", octal after a leading "0", decimal otherwise.
UrlHostReading ReadUrlHostAddress(std::string_view text);

}  // namespace tavrix
