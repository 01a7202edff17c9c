#include "conversion/powers_of_ten.h"

#include <limits>

namespace tavrix {

namespace {

// 10^0 to 10^7, exact.
constexpr long double kSmallPowers[8] = {1.0L,     10.0L,     100.0L,     1000.0L,
                                         10000.0L, 100000.0L, 1000000.0L, 10000000.0L};

// 10^(8 * 2^j) for j = 0 to 9, each the extended value nearest to the power: the 64-bit
// significand in hexadecimal and its binary exponent, so no decimal conversion is involved.
constexpr long double kLargePowers[10] = {
    0xBEBC200000000000p-37L,    // 10^8, exact
    0x8E1BC9BF04000000p-10L,    // 10^16, exact
    0x9DC5ADA82B70B59Ep+43L,    // 10^32
    0xC2781F49FFCFA6D5p+149L,   // 10^64
    0x93BA47C980E98CE0p+362L,   // 10^128
    0xAA7EEBFB9DF9DE8Ep+787L,   // 10^256
    0xE319A0AEA60E91C7p+1637L,  // 10^512
    0xC976758681750C17p+3338L,  // 10^1024
    0x9E8B3B5DC53D5DE5p+6740L,  // 10^2048
    0xC46052028A20979Bp+13543L  // 10^4096
};

}  // namespace

long double PowerOfTen(int n) {
  if (n <= 0) return 1.0L;
  // Past 10^(4096 + 8191) the eight-step table runs out; the value overflows long before.
  if (n > 4096 + 8191) return std::numeric_limits<long double>::infinity();

  long double head = 1.0L;
  if (n > 4096) {
    head = kLargePowers[9];
    n -= 4096;
  }
  long double tail = kSmallPowers[n % 8];
  for (int bits = n / 8, j = 0; bits != 0; bits >>= 1, ++j) {
    if (bits & 1) tail *= kLargePowers[j];
  }
  return head * tail;
}

}  // namespace tavrix
