#include "conversion/url_host_address.h"

#include <cstddef>
#include <optional>

#include "base/text.h"
#include "conversion/numbers_and_dots.h"

namespace tavrix {

namespace {

constexpr UrlHostReading kNoAddress = {UrlHost::kNoAddress, 0};

// Past this a number's value stays past it, however many digits follow: no overflow.
constexpr std::uint64_t kPastAnyNumber = std::uint64_t{1} << 33;

constexpr std::uint64_t kLargestPort = 65535;

// The code points that a URL's parser drops wherever they stand.
bool IsTabOrNewline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// The ends of a special URL's authority.
bool EndsAuthority(char c) { return c == '/' || c == '?' || c == '#' || c == '\\'; }

// The forbidden domain code points: the C0 controls, space, "#", "%", "/", ":", "<", ">", "?",
// "@", "[", backslash, "]", "^", "|" and DEL.
bool IsForbiddenInDomain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte == 0x7F) return true;
  for (char forbidden : std::string_view("#%/:<>?@[\\]^|")) {
    if (c == forbidden) return true;
  }
  return false;
}

// The value of an IPv4 number: hexadecimal after "0x", octal after a leading "0", decimal
// otherwise, the prefix alone 0; nothing when it is empty or holds a digit of no such base.
std::optional<std::uint64_t> ReadIpv4Number(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int base = 10;
  if (part.size() >= 2 && part[0] == '0' && part[1] == 'x') {
    base = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    base = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int digit = DigitOfBase(c, base);
    if (digit < 0) return std::nullopt;
    if (value < kPastAnyNumber) {
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
  }
  return value;
}

// The label that decides whether a host ends in a number: the last, or the one before an empty
// last; nothing for a host of one empty label.
std::optional<std::string_view> LastLabel(std::string_view host) {
  if (!host.empty() && host.back() == '.') {
    host.remove_suffix(1);
    if (host.empty()) return std::nullopt;  // one label before the empty last: ""
  }
  const std::size_t point = host.rfind('.');
  return point == std::string_view::npos ? host : host.substr(point + 1);
}

// Whether the host's last label is a number: decimal digits, or "0x" and hexadecimal digits.
bool EndsInNumber(std::string_view host) {
  const std::optional<std::string_view> last = LastLabel(host);
  if (!last || last->empty()) return false;
  bool digits = true;
  for (char c : *last) digits &= c >= '0' && c <= '9';
  if (digits) return true;
  if (last->size() < 2 || last->substr(0, 2) != "0x") return false;
  for (char c : last->substr(2)) {
    if (DigitOfBase(c, 16) < 0) return false;
  }
  return true;
}

// The IPv4 parser: one to four parts (an empty last one dropped), every part but the last at
// most 255, the last filling the bytes that are left; nothing when the host is no such address.
std::optional<std::uint32_t> ParseIpv4Host(std::string_view host) {
  if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
  std::uint64_t numbers[4];
  std::size_t count = 0;
  for (std::size_t from = 0;;) {
    const std::size_t point = host.find('.', from);
    const std::string_view part = host.substr(from, point - from);
    if (count == 4) return std::nullopt;
    const std::optional<std::uint64_t> number = ReadIpv4Number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (point == std::string_view::npos) break;
    from = point + 1;
  }
  return JoinAddressNumbers(numbers, count);
}

// The host's percent-decoding, lower-cased as the ASCII domain's mapping is, tabs and newlines
// already gone.
Text DecodedHost(std::string_view host) {
  Text decoded;
  decoded.reserve(host.size());
  for (std::size_t at = 0; at < host.size(); ++at) {
    char c = host[at];
    if (c == '%' && at + 2 < host.size() && DigitOfBase(host[at + 1], 16) >= 0 &&
        DigitOfBase(host[at + 2], 16) >= 0) {
      c = static_cast<char>(DigitOfBase(host[at + 1], 16) * 16 + DigitOfBase(host[at + 2], 16));
      at += 2;
    }
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    decoded += c;
  }
  return decoded;
}

}  // namespace

UrlHostReading ReadUrlHostAddress(std::string_view text) {
  Text url;
  url.reserve(text.size());
  for (char c : text) {
    if (!IsTabOrNewline(c)) url += c;
  }
  std::string_view rest = url;
  // The slashes after "http://" and any more of them, or backslashes, are skipped.
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  std::size_t authority_end = 0;
  while (authority_end < rest.size() && !EndsAuthority(rest[authority_end])) ++authority_end;
  std::string_view authority = rest.substr(0, authority_end);
  // The user's part ends at the last "@"; a host must follow it.
  const std::size_t at_sign = authority.rfind('@');
  if (at_sign != std::string_view::npos) authority.remove_prefix(at_sign + 1);
  // A "[" opens an IPv6 address, or is forbidden in a name: no IPv4 address either way.
  if (authority.find('[') != std::string_view::npos) return kNoAddress;
  const std::size_t colon = authority.find(':');
  const std::string_view host = authority.substr(0, colon);
  if (host.empty()) return kNoAddress;
  if (colon != std::string_view::npos) {
    std::uint64_t port = 0;
    for (char c : authority.substr(colon + 1)) {
      if (c < '0' || c > '9') return kNoAddress;
      if (port <= kLargestPort) port = port * 10 + static_cast<unsigned>(c - '0');
    }
    if (port > kLargestPort) return kNoAddress;
  }

  // The Unicode mapping keeps every ASCII code point, so a forbidden one fails the host whatever
  // else it holds; a byte above 127 left is the mapping's to read.
  const Text domain = DecodedHost(host);
  bool ascii = true;
  for (char c : domain) {
    if (IsForbiddenInDomain(c)) return kNoAddress;
    ascii &= static_cast<unsigned char>(c) <= 0x7F;
  }
  if (!ascii) return {UrlHost::kNotJudged, 0};
  // (A label that starts "xn--", Punycode, is no number, so it ends the host in a name or fails
  // the IPv4 parser.)
  if (!EndsInNumber(domain)) return kNoAddress;
  const std::optional<std::uint32_t> address = ParseIpv4Host(domain);
  return address ? UrlHostReading{UrlHost::kAddress, *address} : kNoAddress;
}

}  // namespace tavrix
