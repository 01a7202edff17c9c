// Whole-process time of the tool beside a minimal static C program that writes the same line.
//
// Both executables are first copied the same way into a folder of their own and evicted from the
// page cache: a file that the linker wrote starts slower than a copy of it, so comparing the
// build's own outputs would measure the file, not the program. Then every round runs each case
// once, in a shuffled order, each a fresh process in a session of its own (no controlling
// terminal) with all three standard streams on /dev/null; the yardstick runs as often in a round
// as each build of the tool. Each case's figure is the median over the rounds of its time divided
// by the yardstick's mean time in the same round. The argument curve (up to 100,000 arguments) is
// measured apart, after the start-up cases, in a quarter as many rounds.
//
//   tavrix_process_bench [--rounds N] [--compare OTHER_TOOL]
//
// On a busy machine, pinning it to one processor (taskset -c N) steadies the figures.
// --compare adds the same cases for a second build of the tool (copied and evicted the same way).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "executable_copy.h"
#include "median.h"
#include "timed_run.h"

extern char** environ;

namespace {

int dev_null = -1;

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "tavrix_process_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Case {
  std::string name;
  std::vector<std::string> command;
  std::vector<double> seconds;  // one time per round
};

// Runs every case once a round, in a shuffled order, after a few unmeasured rounds (the evicted
// files come back from the disk in the first one); false when a run failed.
bool Measure(std::vector<Case>& cases, int rounds, std::mt19937& random) {
  std::vector<std::vector<char*>> argvs;
  for (Case& c : cases) {
    std::vector<char*> words;
    for (std::string& word : c.command) words.push_back(word.data());
    words.push_back(nullptr);
    argvs.push_back(words);
  }
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = -3; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      double seconds = TimedRun(argvs[i].data(), dev_null, dev_null, dev_null);
      if (seconds < 0) {
        std::fprintf(stderr, "tavrix_process_bench: %s did not exit with status 0\n",
                     cases[i].name.c_str());
        return false;
      }
      if (round >= 0) cases[i].seconds.push_back(seconds);
    }
  }
  return true;
}

// The tool's command with n arguments: half of them "/b", then an address, then junk.
std::vector<std::string> ManyArguments(const std::string& tool, int n) {
  std::vector<std::string> command = {tool};
  for (int i = 0; i < n / 2; ++i) command.push_back("/b");
  command.push_back("192.168.0.1");
  while (static_cast<int>(command.size()) <= n) command.push_back("junk");
  return command;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 300;
  std::string compare;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--compare" && i + 1 < argc) {
      compare = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--compare OTHER_TOOL]\n", argv[0]);
      return 2;
    }
  }
  dev_null = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (dev_null < 0) Die("cannot open /dev/null");

  std::string folder = CopyFolder(argv[0], "process_bench_copies");
  std::string yardstick = CopyAndEvict(TAVRIX_MINIMAL_WRITER, folder, "minimal_writer");
  std::string tool = CopyAndEvict(TAVRIX_TOOL, folder, "tavrix");

  std::mt19937 random(20261222);

  // Start-up: every executable runs as often as the others in a round (a program run more often
  // stays warmer in the processor's caches), so the yardstick runs once for each case of a tool,
  // and a round's yardstick time is the mean of its runs.
  std::vector<Case> startup;
  startup.push_back({"tavrix /b 192.168.0.1", {tool, "/b", "192.168.0.1"}, {}});
  // The banner asked for with no terminal to show it on.
  startup.push_back({"tavrix 192.168.0.1", {tool, "192.168.0.1"}, {}});
  if (!compare.empty()) {
    std::string other = CopyAndEvict(compare, folder, "tavrix_compared");
    startup.push_back({"compared /b 192.168.0.1", {other, "/b", "192.168.0.1"}, {}});
    startup.push_back({"compared 192.168.0.1", {other, "192.168.0.1"}, {}});
  }
  const std::size_t measured = startup.size();
  for (int i = 0; i < 2; ++i) startup.push_back({"minimal writer", {yardstick}, {}});
  if (!Measure(startup, rounds, random)) return 1;

  std::vector<double> base;
  for (int r = 0; r < rounds; ++r) {
    base.push_back((startup[measured].seconds[r] + startup[measured + 1].seconds[r]) / 2);
  }
  std::printf("start-up: %d rounds, each case once a round in a shuffled order; copies in %s\n",
              rounds, folder.c_str());
  std::printf("%-32s %12s %18s\n", "case", "median us", "median ratio");
  std::printf("%-32s %12.1f %18.3f\n", "minimal writer", Median(base) * 1e6, 1.0);
  for (std::size_t i = 0; i < measured; ++i) {
    const Case& c = startup[i];
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) ratios.push_back(c.seconds[r] / base[r]);
    std::printf("%-32s %12.1f %18.3f\n", c.name.c_str(), Median(c.seconds) * 1e6, Median(ratios));
  }

  // The argument loop, apart: its time must grow linearly with the number of arguments. The
  // yardstick gets the same arguments, so that what the system spends on passing them is seen
  // apart from the tool's own share.
  const std::vector<int> counts = {1000, 3000, 10000, 30000, 100000};
  const int curve_rounds = std::max(1, rounds / 4);
  std::vector<Case> curve;
  for (int n : counts) {
    curve.push_back({"tavrix", ManyArguments(tool, n), {}});
    curve.push_back({"minimal writer", ManyArguments(yardstick, n), {}});
  }
  if (!Measure(curve, curve_rounds, random)) return 1;

  std::printf("\nargument curve: %d rounds; half /b, then an address, then junk\n", curve_rounds);
  std::printf("%-10s %12s %18s %18s %18s\n", "arguments", "median ms", "yardstick ms",
              "ns per argument", "beyond yardstick");
  const double plain = Median(startup[0].seconds);
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const Case& c = curve[2 * k];
    const Case& passed = curve[2 * k + 1];
    std::vector<double> beyond;
    for (int r = 0; r < curve_rounds; ++r) beyond.push_back(c.seconds[r] - passed.seconds[r]);
    const double n = counts[k];
    std::printf("%-10d %12.2f %18.2f %18.1f %18.1f\n", counts[k], Median(c.seconds) * 1e3,
                Median(passed.seconds) * 1e3, (Median(c.seconds) - plain) * 1e9 / n,
                Median(beyond) * 1e9 / n);
  }
  return 0;
}
