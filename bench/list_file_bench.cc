// The list from a regular file, which the tool reads on every processor, beside the same tool on
// one processor (its affinity one CPU, as `taskset -c` gives it), a read(2) loop over the file
// (bench/list_read_only.c, the floor) and the C loop over fgets, inet_aton and printf
// (bench/list_c_loop.c): 10,000,000 and 100,000,000 random dotted quads, standard output on
// /dev/null, into a file and into a pipe that the benchmark drains; and the block list, `tavrix /b
// /c -` on 10,000,000 random blocks, beside `tavrix /b -` on as many quads, into a pipe.
//
// Every executable is first copied the same way and evicted from the page cache. The first round
// checks the outputs (the tool on all processors and on one alike, and the C loop's on the quads),
// and is not measured. Then every round runs each case once in a shuffled order; each figure is
// the median over the rounds, and each ratio the median of the case's time divided by its
// yardstick's in the same round. The C loop runs on the 100,000,000 quads to /dev/null only (some
// 15 s a run).
//
//   tavrix_list_file_bench [--rounds N]
#include <fcntl.h>
#include <sched.h>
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

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "tavrix_list_file_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

enum class Output { kDevNull, kFile, kPipe };

const char* OutputName(Output output) {
  return output == Output::kDevNull ? "/dev/null" : output == Output::kFile ? "a file" : "a pipe";
}

// Runs the program in a session of its own, standard input on the list; standard output as asked
// (the file truncated first, the pipe drained here in 64 KiB reads), on one processor when
// `one_processor`. Gives the wall time; the output in *captured when asked (pipe only).
double RunOnce(const std::vector<std::string>& command, const std::string& list, Output output,
               const std::string& output_path, bool one_processor,
               std::string* captured = nullptr) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const int in = open(list.c_str(), O_RDONLY | O_CLOEXEC);
  const int error = open("/dev/null", O_WRONLY | O_CLOEXEC);
  int pipe_ends[2] = {-1, -1};
  int out = -1;
  if (output == Output::kPipe) {
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) Die("pipe");
    out = pipe_ends[1];
  } else if (output == Output::kFile) {
    out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } else {
    out = open("/dev/null", O_WRONLY | O_CLOEXEC);
  }
  if (in < 0 || out < 0 || error < 0) Die("cannot open the run's files");
  // The child inherits this thread's affinity: one processor, the one it runs on now.
  cpu_set_t all;
  CPU_ZERO(&all);
  if (one_processor) {
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
  }
  std::thread drain;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = StartInSession(argv.data(), in, out, error);
  if (one_processor) sched_setaffinity(0, sizeof all, &all);
  if (pid < 0) Die("cannot start " + command[0]);
  if (output == Output::kPipe) {
    close(pipe_ends[1]);
    drain = DrainPipe(pipe_ends[0], captured);
  }
  const bool succeeded = ExitedWithSuccess(pid);
  if (drain.joinable()) drain.join();
  const auto stop = std::chrono::steady_clock::now();
  close(in);
  close(error);
  close(output == Output::kPipe ? pipe_ends[0] : out);
  if (!succeeded) {
    std::fprintf(stderr, "tavrix_list_file_bench: %s did not exit with status 0\n",
                 command[0].c_str());
    std::exit(1);
  }
  return std::chrono::duration<double>(stop - start).count();
}

// Random dotted quads, or blocks of random prefixes 0 to 32, one a line.
void WriteList(const std::string& path, long lines, bool blocks, std::mt19937& random) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Die("cannot write " + path);
  std::uniform_int_distribution<int> field(0, 255);
  std::uniform_int_distribution<int> prefix(0, 32);
  for (long i = 0; i < lines; ++i) {
    const int a = field(random), b = field(random), c = field(random), d = field(random);
    if (blocks) {
      std::fprintf(file, "%d.%d.%d.%d/%d\n", a, b, c, d, prefix(random));
    } else {
      std::fprintf(file, "%d.%d.%d.%d\n", a, b, c, d);
    }
  }
  if (std::fclose(file) != 0) Die("cannot write " + path);
}

struct Program {
  const char* name;
  std::vector<std::string> command;
  bool one_processor;
  bool blocks;  // runs on the block list
};

struct List {
  const char* name;
  long lines;
  bool blocks;
  std::string path;
};

struct Case {
  std::size_t program;
  std::size_t list;
  Output output;
  std::vector<double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N]\n", argv[0]);
      return 2;
    }
  }
  const std::string folder = CopyFolder(argv[0], "list_file_bench_copies");
  const std::string tool = CopyAndEvict(TAVRIX_TOOL, folder, "tavrix");
  enum { kReadLoop, kCLoop, kAll, kOne, kBlocksAll, kBlocksOne };
  const std::vector<Program> programs = {
      {"read(2) loop",
       {CopyAndEvict(TAVRIX_LIST_READ_ONLY, folder, "list_read_only")},
       false,
       false},
      {"C loop", {CopyAndEvict(TAVRIX_LIST_C_LOOP, folder, "list_c_loop")}, false, false},
      {"tavrix /b -, all processors", {tool, "/b", "-"}, false, false},
      {"tavrix /b -, one processor", {tool, "/b", "-"}, true, false},
      {"tavrix /b /c -, all processors", {tool, "/b", "/c", "-"}, false, true},
      {"tavrix /b /c -, one processor", {tool, "/b", "/c", "-"}, true, true},
  };
  std::mt19937 random(20270101);
  std::vector<List> lists = {{"10,000,000 quads", 10000000, false, ""},
                             {"100,000,000 quads", 100000000, false, ""},
                             {"10,000,000 blocks", 10000000, true, ""}};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    lists[i].path = folder + "/list-" + std::to_string(i) + ".txt";
    WriteList(lists[i].path, lists[i].lines, lists[i].blocks, random);
  }
  const std::string output_path = folder + "/output.txt";

  // The unmeasured first round: the outputs agree.
  for (const List& list : lists) {
    std::string all, one, c_loop;
    const std::size_t base = list.blocks ? kBlocksAll : kAll;
    RunOnce(programs[base].command, list.path, Output::kPipe, "", false, &all);
    RunOnce(programs[base + 1].command, list.path, Output::kPipe, "", true, &one);
    if (all != one) {
      std::fprintf(stderr, "tavrix_list_file_bench: one processor and all differ on %s\n",
                   list.name);
      return 1;
    }
    if (!list.blocks && list.lines <= 10000000) {
      RunOnce(programs[kCLoop].command, list.path, Output::kPipe, "", false, &c_loop);
      if (all != c_loop) {
        std::fprintf(stderr, "tavrix_list_file_bench: the tool and the C loop differ on %s\n",
                     list.name);
        return 1;
      }
    }
  }

  std::vector<Case> cases;
  for (std::size_t l = 0; l < lists.size(); ++l) {
    for (Output output : {Output::kDevNull, Output::kFile, Output::kPipe}) {
      for (std::size_t p = 0; p < programs.size(); ++p) {
        if (programs[p].blocks != lists[l].blocks && !(lists[l].blocks && p == kReadLoop)) continue;
        if (p == kReadLoop && output != Output::kDevNull) continue;
        if (p == kCLoop && lists[l].lines > 10000000 && output != Output::kDevNull) continue;
        cases.push_back({p, l, output, {}});
      }
    }
  }
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      Case& c = cases[i];
      c.seconds.push_back(RunOnce(programs[c.program].command, lists[c.list].path, c.output,
                                  output_path, programs[c.program].one_processor));
    }
  }
  unlink(output_path.c_str());

  const auto find = [&](std::size_t program, std::size_t list, Output output) -> const Case* {
    for (const Case& c : cases) {
      if (c.program == program && c.list == list && c.output == output) return &c;
    }
    return nullptr;
  };
  std::printf("%d rounds, each case once a round in a shuffled order; copies in %s\n", rounds,
              folder.c_str());
  for (std::size_t l = 0; l < lists.size(); ++l) {
    for (Output output : {Output::kDevNull, Output::kFile, Output::kPipe}) {
      std::printf("\n%s from a file, output to %s\n", lists[l].name, OutputName(output));
      std::printf("%-34s %10s %12s %14s %14s\n", "case", "median ms", "ns per line", "to read loop",
                  "to one proc.");
      const Case* floor = find(kReadLoop, l, Output::kDevNull);
      const Case* one = find(lists[l].blocks ? kBlocksOne : kOne, l, output);
      for (const Case& c : cases) {
        if (c.list != l || (c.output != output && !(c.program == kReadLoop))) continue;
        if (c.program == kReadLoop && output != Output::kDevNull) continue;
        std::vector<double> to_floor, to_one;
        for (int r = 0; r < rounds; ++r) {
          to_floor.push_back(c.seconds[r] / floor->seconds[r]);
          if (one != nullptr) to_one.push_back(c.seconds[r] / one->seconds[r]);
        }
        std::printf("%-34s %10.1f %12.2f %14.2f %14.3f\n", programs[c.program].name,
                    Median(c.seconds) * 1e3,
                    Median(c.seconds) * 1e9 / static_cast<double>(lists[l].lines), Median(to_floor),
                    Median(to_one));
      }
    }
  }
  // The blocks beside the quads of as many lines, into a pipe and to /dev/null.
  std::printf("\n`tavrix /b /c -` on 10,000,000 blocks beside `tavrix /b -` on 10,000,000 quads\n");
  for (Output output : {Output::kDevNull, Output::kPipe}) {
    for (bool one_processor : {false, true}) {
      const Case* blocks = find(one_processor ? kBlocksOne : kBlocksAll, 2, output);
      const Case* quads = find(one_processor ? kOne : kAll, 0, output);
      std::vector<double> ratios;
      for (int r = 0; r < rounds; ++r) ratios.push_back(blocks->seconds[r] / quads->seconds[r]);
      std::printf("  to %-9s %-15s: %.2f ns a line against %.2f, ratio %.3f\n", OutputName(output),
                  one_processor ? "one processor" : "all processors", Median(blocks->seconds) * 1e2,
                  Median(quads->seconds) * 1e2, Median(ratios));
    }
  }
  for (const List& list : lists) unlink(list.path.c_str());
  return 0;
}
