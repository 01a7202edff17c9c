// Whole-process time of a banner run on a real terminal, `tavrix 192.168.0.1` in a tmux pane,
// against a static C program that asks for the cursor once and writes the same text once, and a
// static C program that writes one line. It must run inside the pane whose terminal the
// programs draw on; terminal_bench.sh starts it there:
//   bench/terminal_bench.sh build/release/bench/tavrix_terminal_bench
//       --benchmark_repetitions=30 --benchmark_enable_random_interleaving=true
// The executables are first copied the same way and evicted from the page cache. Before each
// run the screen is cleared, outside the timing, so that every run starts on the first row. The
// medians and their ratios are printed at the end. A command after "--" is timed too.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "executable_copy.h"

extern char** environ;

namespace {

int terminal = -1;

// Starts the program with its standard streams on the terminal and waits for it; its exit
// status, or -1 when it could not be started or did not exit normally.
int RunOnce(const std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) posix_spawn_file_actions_adddup2(&actions, terminal, fd);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void ClearScreen() {
  static const char clear[] = "\x1b[H\x1b[2J";
  if (write(terminal, clear, sizeof clear - 1) < 0) std::perror("clear");
}

// One benchmark per program: iterations are whole processes, timed by the wall clock.
void TerminalRun(benchmark::State& state, std::vector<std::string> command) {
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    state.PauseTiming();
    ClearScreen();
    state.ResumeTiming();
    if (RunOnce(argv) != 0) {
      state.SkipWithError(("exit status not 0: " + command[0]).c_str());
      break;
    }
  }
}

// The console report, plus the median wall time of each benchmark for the closing ratios.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  MedianReporter() : ConsoleReporter(OO_Tabular) {}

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

void Register(const char* name, std::vector<std::string> command) {
  benchmark::RegisterBenchmark(name, TerminalRun, command)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
  terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (terminal < 0) {
    std::fprintf(stderr, "no terminal: run it in a tmux pane (bench/terminal_bench.sh)\n");
    return 1;
  }
  std::string folder = CopyFolder(argv[0], "terminal_bench_copies");
  Register("terminal/plain_write", {CopyAndEvict(TAVRIX_MINIMAL_WRITER, folder, "minimal_writer")});
  Register(
      "terminal/one_query_one_write",
      {CopyAndEvict(TAVRIX_CURSOR_WRITER, folder, "cursor_writer"), TAVRIX_ATTRIBUTION,
       "Tavrix.exe converter version " TAVRIX_VERSION, "Run Tavrix /? for help", "3232235521"});
  Register("terminal/tavrix_banner", {CopyAndEvict(TAVRIX_TOOL, folder, "tavrix"), "192.168.0.1"});

  benchmark::Initialize(&argc, argv);
  // Whatever follows "--" is one more command to time beside them, e.g. an earlier build.
  if (argc > 2 && std::string(argv[1]) == "--") {
    Register("terminal/other", std::vector<std::string>(argv + 2, argv + argc));
    argc = 1;
  }
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  ClearScreen();

  const auto& m = reporter.medians;
  auto tool = m.find("terminal/tavrix_banner");
  auto query = m.find("terminal/one_query_one_write");
  auto plain = m.find("terminal/plain_write");
  if (tool != m.end() && query != m.end() && plain != m.end() && query->second > 0 &&
      plain->second > 0) {
    std::printf(
        "median tavrix banner %.1f us, one query one write %.1f us, plain write %.1f us; "
        "ratios %.3f and %.3f\n",
        tool->second, query->second, plain->second, tool->second / query->second,
        tool->second / plain->second);
  }
  return 0;
}
