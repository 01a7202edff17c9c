// Nanoseconds per address: ConvertAddress on plain and hard dotted quads, and glibc's inet_aton
// on the same plain ones as the yardstick. Run with repetitions and random interleaving, e.g.
//   tavrix_bench --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true
// and it closes with each benchmark's median time and the median over the repetitions of its
// time divided by inet_aton's in the repetition of the same index.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "conversion/convert_address.h"

#include "median.h"

namespace {

// A fixed mix of plain dotted quads, one to three digits per field.
const std::vector<tavrix::Text>& PlainAddresses() {
  static const std::vector<tavrix::Text> addresses = [] {
    std::mt19937 random(42);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<tavrix::Text> out;
    for (int i = 0; i < 256; ++i) {
      out.push_back(std::to_string(byte(random)) + "." + std::to_string(byte(random)) + "." +
                    std::to_string(byte(random)) + "." + std::to_string(byte(random)));
    }
    return out;
  }();
  return addresses;
}

void BM_ConvertAddressPlain(benchmark::State& state) {
  const std::vector<tavrix::Text>& addresses = PlainAddresses();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tavrix::ConvertAddress(addresses[i++ & 255]));
  }
}
BENCHMARK(BM_ConvertAddressPlain);

void BM_InetAtonPlain(benchmark::State& state) {
  const std::vector<tavrix::Text>& addresses = PlainAddresses();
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
  tavrix::Text address;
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
    benchmark::DoNotOptimize(tavrix::ConvertAddress(hard.address));
  }
}
BENCHMARK(BM_ConvertAddressHard)->DenseRange(0, 6);

// Whether a run ended in an error or a skip: Google Benchmark 1.8 replaced the run's
// error_occurred flag with its skipped state.
template <typename Run>
bool RunFailed(const Run& run) {
  if constexpr (requires { run.skipped; }) {
    return run.skipped != decltype(run.skipped){};
  } else {
    return run.error_occurred;
  }
}

// The console report, keeping every repetition's time per benchmark for the closing ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type != Run::RT_Iteration || RunFailed(run)) continue;
      std::string name = run.benchmark_name();
      if (!run.report_label.empty()) name += " " + run.report_label;
      std::vector<double>& times = times_[name];
      std::size_t index = static_cast<std::size_t>(std::max<int64_t>(run.repetition_index, 0));
      if (times.size() <= index) times.resize(index + 1, 0.0);
      times[index] = run.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(reports);
  }

  void PrintRatios(const std::string& yardstick) const {
    auto base = times_.find(yardstick);
    if (base == times_.end()) return;
    std::printf("%-40s %12s %22s\n", "benchmark", "median ns", "median ratio to aton");
    for (const auto& [name, times] : times_) {
      std::vector<double> ratios;
      for (std::size_t i = 0; i < times.size() && i < base->second.size(); ++i) {
        if (times[i] > 0 && base->second[i] > 0) ratios.push_back(times[i] / base->second[i]);
      }
      if (ratios.empty()) continue;
      std::printf("%-40s %12.1f %22.3f\n", name.c_str(), Median(times), Median(ratios));
    }
  }

 private:
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.PrintRatios("BM_InetAtonPlain");
  return 0;
}
