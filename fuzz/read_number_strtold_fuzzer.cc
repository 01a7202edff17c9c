// ReadNumber against glibc's strtold, bit for bit, on the decimal texts where both must give the
// correctly rounded value: at most 18 significant digits (later ones all zeros) and a power of
// ten n = P - K + X within -27..27, so that M and 10^|n| are exact and M * 10^n or M / 10^-n is
// a single rounding. The fuzzer's bytes choose the digits, the point, the exponent's spelling,
// the blanks in front and what follows the number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/numeric_mode.h"
#include "base/text.h"
#include "conversion/read_number.h"

namespace {

constexpr int kMaxSignificant = 18;
constexpr int kMaxExactPower = 27;  // 5^27 < 2^64 <= 5^28
constexpr std::size_t kExtendedBytes = 10;

struct Decimal {
  tavrix::Text for_reader;  // the text that ReadNumber gets
  std::string for_libc;     // the same number for strtold: sign, mantissa, "e", exponent
};

char Pick(FuzzedDataProvider& in, const char* choices) {
  return choices[in.ConsumeIntegralInRange<std::size_t>(0, std::strlen(choices) - 1)];
}

Decimal Build(FuzzedDataProvider& in) {
  Decimal d;
  for (int blanks = in.ConsumeIntegralInRange(0, 3); blanks > 0; --blanks) {
    d.for_reader += Pick(in, " \t\n");
  }
  std::string sign;
  if (in.ConsumeBool()) sign = in.ConsumeBool() ? "-" : "+";

  // The mantissa's digits; those after the 18th significant one become zeros.
  std::string digits;
  int significant = 0;
  for (int count = in.ConsumeIntegralInRange(1, 26); count > 0; --count) {
    char digit = static_cast<char>('0' + in.ConsumeIntegralInRange(0, 9));
    if (significant > 0 || digit != '0') ++significant;
    digits += significant > kMaxSignificant ? '0' : digit;
  }
  // The point: none, or before the digit at this index (0: ".5", size: "5.").
  bool has_point = in.ConsumeBool();
  std::size_t point = has_point ? in.ConsumeIntegralInRange<std::size_t>(0, digits.size()) : 0;
  std::string mantissa = digits;
  if (has_point) mantissa.insert(point, ".");

  // P: significant digits in front of the point, or minus the zeros between the point and the
  // first significant digit when that comes after the point.
  std::size_t first = digits.find_first_not_of('0');
  std::size_t before = has_point ? point : digits.size();
  int p = 0;
  if (first != std::string::npos) {
    p = first < before ? static_cast<int>(before - first) : -static_cast<int>(first - before);
  }
  int k = significant < kMaxSignificant ? significant : kMaxSignificant;
  int n = in.ConsumeIntegralInRange(-kMaxExactPower, kMaxExactPower);
  int x = first == std::string::npos ? in.ConsumeIntegralInRange(-40, 40) : n - p + k;

  // The exponent as written: its letter, sign and digits (leading zeros too), or nothing at all
  // when X is 0; "e", "e+" and "e-" without digits also stand for 0.
  std::string exponent;
  if (x != 0 || in.ConsumeBool()) {
    exponent += Pick(in, "eEdD");
    if (x < 0) {
      exponent += '-';
    } else if (in.ConsumeBool()) {
      exponent += x == 0 && in.ConsumeBool() ? '-' : '+';
    }
    std::string magnitude = std::to_string(x < 0 ? -x : x);
    for (int zeros = in.ConsumeIntegralInRange(0, 2); zeros > 0; --zeros) exponent += '0';
    if (x != 0 || in.ConsumeBool()) exponent += magnitude;
  }
  d.for_reader += sign + mantissa + exponent;
  // What follows: nothing that could continue the number.
  for (int rest = in.ConsumeIntegralInRange(0, 2); rest > 0; --rest) {
    d.for_reader += Pick(in, " x,;#/\r");
  }
  d.for_libc = sign + mantissa + "e" + std::to_string(x);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavrix::LoadNumericMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  Decimal d = Build(in);
  long double ours = tavrix::ReadNumber(d.for_reader);
  long double libc = std::strtold(d.for_libc.c_str(), nullptr);
  tavrix::LoadNumericMode();
  if (std::memcmp(&ours, &libc, kExtendedBytes) != 0) {
    std::fprintf(stderr, "ReadNumber(\"%s\") = %.21Lg but strtold(\"%s\") = %.21Lg\n",
                 d.for_reader.c_str(), ours, d.for_libc.c_str(), libc);
    std::abort();
  }
  return 0;
}
