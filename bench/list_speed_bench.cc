// The list mode's speed beside strict parsers of plain quads with the same reads and writes: the
// tool, `tavrix /b -`; a strict SSSE3 parser (bench/list_strict_sse.c), the fastest strict
// yardstick; a strict scalar parser (bench/list_strict_scalar.c); the C loop over fgets, inet_aton
// and printf (bench/list_c_loop.c); and the floor, a program that only reads
// (bench/list_read_only.c). On 100,000, 2,000,000 and 10,000,000 random dotted quads and on
// 2,000,000 lines of which 5% are invalid, with standard output on /dev/null and into a pipe that
// the benchmark drains.
//
// Every executable is first copied the same way and evicted from the page cache. The first round
// checks that the tool and the strict parsers give the same output as the C loop, and is not
// measured. Then every round runs each case once in a shuffled order; each figure is the median
// over the rounds, and each ratio the median of the case's time divided by the C loop's on the same
// list and output in the same round. Last, the tool's peak resident memory on the longest list.
//
//   tavrix_list_speed_bench [--rounds N]
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "executable_copy.h"
#include "median.h"
#include "timed_run.h"

extern char** environ;

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "tavrix_list_speed_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

// Runs the program in a session of its own, standard input on the file; standard output on the
// path, or into a pipe drained here when the path is empty. Gives the wall time.
double RunOnce(const std::vector<std::string>& command, const std::string& input,
               const std::string& output, std::string* captured = nullptr) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int in = open(input.c_str(), O_RDONLY | O_CLOEXEC);
  int error = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int pipe_ends[2] = {-1, -1};
  int out;
  if (output.empty()) {
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) Die("pipe");
    out = pipe_ends[1];
  } else {
    out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  if (in < 0 || out < 0 || error < 0) Die("cannot open the run's files");
  std::thread drain;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartInSession(argv.data(), in, out, error);
  if (pid < 0) Die("cannot start " + command[0]);
  if (output.empty()) {
    close(pipe_ends[1]);
    drain = DrainPipe(pipe_ends[0], captured);
  }
  const bool succeeded = ExitedWithSuccess(pid);
  if (drain.joinable()) drain.join();
  const auto stop = std::chrono::steady_clock::now();
  close(in);
  close(error);
  if (output.empty()) {
    close(pipe_ends[0]);
  } else {
    close(out);
  }
  if (!succeeded) {
    std::fprintf(stderr, "tavrix_list_speed_bench: %s did not exit with status 0\n",
                 command[0].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(stop - start).count();
}

// The tool's peak resident memory (VmHWM, in KiB) on the list fed through a pipe, read once it has
// answered every line and waits for more: the resource usage at its exit would count the pages of
// the benchmark that spawned it.
long PeakKib(const std::string& tool, const std::string& list, long lines) {
  int in[2], out[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) Die("pipe");
  int error = open("/dev/null", O_WRONLY | O_CLOEXEC);
  char* argv[] = {const_cast<char*>(tool.c_str()), const_cast<char*>("/b"), const_cast<char*>("-"),
                  nullptr};
  const pid_t pid = StartInSession(argv, in[0], out[1], error);
  if (pid < 0) Die("cannot start");
  close(in[0]);
  close(out[1]);
  close(error);
  std::thread feeder([&] {
    int file = open(list.c_str(), O_RDONLY | O_CLOEXEC);
    static char buffer[1 << 16];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        ssize_t wrote = write(in[1], buffer + at, static_cast<std::size_t>(got - at));
        if (wrote <= 0) Die("cannot feed the tool");
        at += wrote;
      }
    }
    close(file);
  });
  static char answers[1 << 16];
  for (long answered = 0; answered < lines;) {
    ssize_t got = read(out[0], answers, sizeof answers);
    if (got <= 0) Die("the tool's answers ended early");
    answered += std::count(answers, answers + got, '\n');
  }
  feeder.join();
  long peak_kib = -1;
  if (FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "VmHWM: %ld", &peak_kib) == 1) break;
    }
    std::fclose(status);
  }
  close(in[1]);
  int exit_status = 0;
  waitpid(pid, &exit_status, 0);
  close(out[0]);
  return peak_kib;
}

// Random dotted quads, one a line; with invalid_share, that share of the lines invalid ones.
void WriteList(const std::string& path, long lines, double invalid_share, std::mt19937& random) {
  static const char* const kInvalid[] = {"300.1.2.3", "1.2.3.4.5",       "hello", "1.2.3.300",
                                         "a.b.c.d",   "999.999.999.999", "",      "1.2.3.256"};
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Die("cannot write " + path);
  std::uniform_int_distribution<int> field(0, 255);
  std::uniform_real_distribution<double> share(0, 1);
  std::uniform_int_distribution<int> kind(0, sizeof kInvalid / sizeof kInvalid[0] - 1);
  for (long i = 0; i < lines; ++i) {
    if (invalid_share > 0 && share(random) < invalid_share) {
      std::fprintf(file, "%s\n", kInvalid[kind(random)]);
    } else {
      std::fprintf(file, "%d.%d.%d.%d\n", field(random), field(random), field(random),
                   field(random));
    }
  }
  if (std::fclose(file) != 0) Die("cannot write " + path);
}

struct Program {
  const char* name;
  std::vector<std::string> command;
};

struct Case {
  std::size_t program;
  std::size_t list;
  bool pipe;
  std::vector<double> seconds;
};

struct List {
  const char* name;
  long lines;
  double invalid_share;
  std::string path;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
      return 2;
    }
  }
  const std::string folder = CopyFolder(argv[0], "list_speed_bench_copies");
  // The C loop first: every ratio is to it.
  std::vector<Program> programs = {
      {"C loop (fgets, inet_aton, printf)",
       {CopyAndEvict(TAVRIX_LIST_C_LOOP, folder, "list_c_loop")}},
      {"tavrix /b -", {CopyAndEvict(TAVRIX_TOOL, folder, "tavrix"), "/b", "-"}},
      {"strict SSSE3 parser", {CopyAndEvict(TAVRIX_LIST_STRICT_SSE, folder, "list_strict_sse")}},
      {"strict scalar parser",
       {CopyAndEvict(TAVRIX_LIST_STRICT_SCALAR, folder, "list_strict_scalar")}},
      {"read only (the floor)", {CopyAndEvict(TAVRIX_LIST_READ_ONLY, folder, "list_read_only")}},
  };
  std::mt19937 random(20261223);
  std::vector<List> lists = {{"100,000 quads", 100000, 0, ""},
                             {"2,000,000 quads", 2000000, 0, ""},
                             {"10,000,000 quads", 10000000, 0, ""},
                             {"2,000,000, 5% invalid", 2000000, 0.05, ""}};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    lists[i].path = folder + "/list-" + std::to_string(i) + ".txt";
    WriteList(lists[i].path, lists[i].lines, lists[i].invalid_share, random);
  }

  // The unmeasured first round: every converter's output is the C loop's, through the pipe.
  for (const List& list : lists) {
    std::string expected;
    RunOnce(programs[0].command, list.path, "", &expected);
    for (std::size_t p = 1; p + 1 < programs.size(); ++p) {
      std::string output;
      RunOnce(programs[p].command, list.path, "", &output);
      if (output != expected) {
        std::fprintf(stderr,
                     "tavrix_list_speed_bench: %s does not give the C loop's output on %s\n",
                     programs[p].name, list.name);
        return 1;
      }
    }
    RunOnce(programs.back().command, list.path, "/dev/null");
  }

  std::vector<Case> cases;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    for (bool pipe : {false, true}) {
      for (std::size_t p = 0; p < programs.size(); ++p) cases.push_back({p, l, pipe, {}});
    }
  }
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      Case& c = cases[i];
      c.seconds.push_back(
          RunOnce(programs[c.program].command, lists[c.list].path, c.pipe ? "" : "/dev/null"));
    }
  }

  std::printf("%d rounds, each case once a round in a shuffled order; copies in %s\n", rounds,
              folder.c_str());
  for (std::size_t l = 0; l < lists.size(); ++l) {
    for (bool pipe : {false, true}) {
      std::printf("\n%s, output %s\n", lists[l].name, pipe ? "into a pipe" : "to /dev/null");
      std::printf("%-36s %10s %12s %16s\n", "case", "median ms", "ns per line", "ratio to C loop");
      const Case* yardstick = nullptr;
      for (const Case& c : cases) {
        if (c.list == l && c.pipe == pipe && c.program == 0) yardstick = &c;
      }
      for (const Case& c : cases) {
        if (c.list != l || c.pipe != pipe) continue;
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) ratios.push_back(c.seconds[r] / yardstick->seconds[r]);
        std::printf("%-36s %10.2f %12.1f %16.3f\n", programs[c.program].name,
                    Median(c.seconds) * 1e3,
                    Median(c.seconds) * 1e9 / static_cast<double>(lists[l].lines), Median(ratios));
      }
    }
  }
  std::printf("\ntavrix /b - peak resident memory on %s through a pipe: %ld KiB\n", lists[2].name,
              PeakKib(programs[1].command[0], lists[2].path, lists[2].lines));
  for (const List& list : lists) unlink(list.path.c_str());
  return 0;
}
