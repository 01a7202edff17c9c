// Whole-process time of `tavrix /b 192.168.0.1 > /dev/null` against a minimal static C program
// that writes the same line: one spawn and wait per iteration, all standard streams on
// /dev/null. Run it with repetitions and random interleaving so that the two alternate, e.g.
//   tavrix_process_bench --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true
// The medians of both and their ratio are printed at the end. A command after "--" is timed too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

int dev_null = -1;

// Starts the program with its standard streams on /dev/null and waits for it; its exit status,
// or -1 when it could not be started or did not exit normally.
int RunOnce(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, dev_null, fd);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

double FileBytes(const char* path) {
  struct stat info = {};
  return stat(path, &info) == 0 ? static_cast<double>(info.st_size) : 0.0;
}

// One benchmark per program: iterations are whole processes, timed by the wall clock.
void ProcessRun(benchmark::State& state, std::vector<std::string> command) {
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    if (RunOnce(argv) != 0) {
      state.SkipWithError(("exit status not 0: " + command[0]).c_str());
      break;
    }
  }
  state.counters["file_bytes"] = FileBytes(argv[0]);
}

// The console report, plus the median wall time of each benchmark for the closing ratio.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  explicit MedianReporter(OutputOptions options) : ConsoleReporter(options) {}

  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(reports);
  }

  std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
  dev_null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (dev_null < 0) return 1;
  benchmark::RegisterBenchmark("process/minimal_writer", ProcessRun,
                               std::vector<std::string>{TAVRIX_MINIMAL_WRITER})
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("process/tavrix", ProcessRun,
                               std::vector<std::string>{TAVRIX_TOOL, "/b", "192.168.0.1"})
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
  // With the banner asked for: the version lookup runs although no terminal shows its result.
  benchmark::RegisterBenchmark("process/tavrix_banner", ProcessRun,
                               std::vector<std::string>{TAVRIX_TOOL, "192.168.0.1"})
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);

  benchmark::Initialize(&argc, argv);
  // Whatever follows "--" is one more command to time beside the two, e.g. a variant under study.
  if (argc > 2 && std::string(argv[1]) == "--") {
    benchmark::RegisterBenchmark("process/other", ProcessRun,
                                 std::vector<std::string>(argv + 2, argv + argc))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
    argc = 1;
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter(isatty(1) ? benchmark::ConsoleReporter::OO_ColorTabular
                                    : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  auto tool = reporter.medians.find("process/tavrix");
  auto yardstick = reporter.medians.find("process/minimal_writer");
  if (tool != reporter.medians.end() && yardstick != reporter.medians.end() &&
      yardstick->second > 0) {
    std::printf("median tavrix %.1f us, minimal writer %.1f us, ratio %.3f\n", tool->second,
                yardstick->second, tool->second / yardstick->second);
  }
  return 0;
}
