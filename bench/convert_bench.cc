// Nanoseconds per address: ConvertAddress on plain and hard dotted quads, and glibc's inet_aton
// on the same plain ones as the yardstick.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "converter/convert_address.h"

namespace {

// A fixed mix of plain dotted quads, one to three digits per field.
const std::vector<Text>& PlainAddresses() {
  static const std::vector<Text> addresses = [] {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<Text> out;
    for (int i = 0; i < 256; ++i) {
      out.push_back(std::to_string(byte(random)) + "." + std::to_string(byte(random)) + "." +
                    std::to_string(byte(random)) + "." + std::to_string(byte(random)));
    }
    return out;
  }();
  return addresses;
}

void BM_ConvertAddressPlain(benchmark::State& state) {
  const std::vector<Text>& addresses = PlainAddresses();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertAddress(addresses[i++ & 255]));
  }
}
BENCHMARK(BM_ConvertAddressPlain);

void BM_InetAtonPlain(benchmark::State& state) {
  const std::vector<Text>& addresses = PlainAddresses();
  std::size_t i = 0;
  in_addr result;
  for (auto _ : state) {
    benchmark::DoNotOptimize(inet_aton(addresses[i++ & 255].c_str(), &result));
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_InetAtonPlain);

// Addresses that take the reader's longer paths.
struct Hard {
  const char* name;
  Text address;
};

const std::vector<Hard>& HardAddresses() {
  static const std::vector<Hard> addresses = {
      {"leading_zeros", "000000000000000000192.000000000000000000168.0000000000.00000000001"},
      {"long_mantissa", "192.00000000000000000000001e0.168.1000000000000000000000000e-24"},
      {"exponents", "192e0.168E+0.0e-5.1000d-3"},
      {"fractions", "2545e-1.1678e-1.25e-1.35e-1"},
      {"based", "&HC0.&O250.&B0.&H0001&"},
      {"hundred_digits", std::string(97, '0') + "192." + std::string(97, '0') + "168." +
                             std::string(99, '0') + "0." + std::string(99, '0') + "1"},
      {"out_of_range", "1e4000.0.0.1"},
  };
  return addresses;
}

void BM_ConvertAddressHard(benchmark::State& state) {
  const Hard& hard = HardAddresses()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(hard.name);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ConvertAddress(hard.address));
  }
}
BENCHMARK(BM_ConvertAddressHard)->DenseRange(0, 6);

}  // namespace

BENCHMARK_MAIN();
