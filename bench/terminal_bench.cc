// Whole-process time of a banner run on a terminal, `tavrix 192.168.0.1`, beside a static C
// program that writes the same bytes (bench/stream_writer.c), a static C program that writes one
// line, the same run with `/b` (no screen), and the banner run with its output redirected to
// /dev/null; and the banner run beside the C program on a pseudo-terminal of its own that
// nothing ever answers (its output drained between runs, outside the timing). It must run inside
// the terminal whose drawing it times; terminal_bench.sh starts it in a tmux pane, behind a relay
// that delays both ways if asked:
//   bench/terminal_bench.sh [--relay SECONDS] build/release/bench/tavrix_terminal_bench
//       [--rounds N] [-- OTHER COMMAND ...]
// The executables are first copied the same way and evicted from the page cache. Every round
// runs each case once, in a shuffled order, with the screen cleared before each run outside the
// timing, so that every run starts on the first row; a ratio is the median over the rounds of
// the two cases' times in the same round. A command after "--" is timed too.
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "executable_copy.h"
#include "median.h"

extern char** environ;

namespace {

// Where a run's standard streams go.
enum class Target {
  kTerminal,    // all three on the terminal the benchmark runs in
  kRedirected,  // input on the terminal, output and error on /dev/null
  kSilentPty,   // all three on a pseudo-terminal of its own, its controlling one, never answered
};

int terminal = -1;
int null_device = -1;
int silent_master = -1;
std::string silent_name;

// Starts the program with its standard streams on the target and waits for it; its exit status,
// or -1 when it could not be started or did not exit normally.
int RunOnce(const std::vector<char*>& argv, Target target) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (target == Target::kSilentPty) {
    // A session of its own, whose first terminal opened becomes its controlling one.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, 0, silent_name.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
  } else {
    int output = target == Target::kTerminal ? terminal : null_device;
    posix_spawn_file_actions_adddup2(&actions, terminal, 0);
    posix_spawn_file_actions_adddup2(&actions, output, 1);
    posix_spawn_file_actions_adddup2(&actions, output, 2);
  }
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

void ClearScreen() {
  static const char clear[] = "\x1b[H\x1b[2J";
  if (write(terminal, clear, sizeof clear - 1) < 0) std::perror("clear");
}

// Takes what the silent terminal's runs wrote, so that its buffer never fills; nothing is sent.
void DrainSilent() {
  char bytes[4096];
  while (read(silent_master, bytes, sizeof bytes) > 0) {
  }
}

struct Case {
  std::string name;
  std::vector<std::string> command;
  Target target;
  std::vector<double> microseconds;  // one time per round
};

// Runs every case once a round, in a shuffled order, after a few unmeasured rounds (the evicted
// files come back from the disk in the first one); false when a run failed.
bool Measure(std::vector<Case>& cases, int rounds) {
  std::mt19937 random(12345);
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = -3; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) {
      Case& c = cases[i];
      std::vector<char*> argv;
      for (std::string& word : c.command) argv.push_back(word.data());
      argv.push_back(nullptr);
      ClearScreen();
      DrainSilent();
      auto start = std::chrono::steady_clock::now();
      int status = RunOnce(argv, c.target);
      auto stop = std::chrono::steady_clock::now();
      if (status != 0) {
        std::fprintf(stderr, "tavrix_terminal_bench: %s did not exit with status 0\n",
                     c.name.c_str());
        return false;
      }
      if (round >= 0) {
        c.microseconds.push_back(std::chrono::duration<double, std::micro>(stop - start).count());
      }
    }
  }
  return true;
}

// The median over the rounds of one case's time divided by another's in the same round.
double MedianRatio(const Case& over, const Case& under) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.microseconds.size(); ++i) {
    ratios.push_back(over.microseconds[i] / under.microseconds[i]);
  }
  return Median(ratios);
}

// A pseudo-terminal of 40 x 100 that nothing reads but DrainSilent and nothing ever answers.
bool OpenSilentTerminal() {
  silent_master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (silent_master < 0 || grantpt(silent_master) != 0 || unlockpt(silent_master) != 0) {
    return false;
  }
  silent_name = ptsname(silent_master);
  // Held open here, so that the terminal lives on between the runs.
  int slave = open(silent_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  struct winsize size = {40, 100, 0, 0};
  return slave >= 0 && ioctl(slave, TIOCSWINSZ, &size) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 400;
  int first_other = argc;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (std::string(argv[i]) == "--") {
      first_other = i + 1;
      break;
    } else {
      std::fprintf(stderr, "usage: tavrix_terminal_bench [--rounds N] [-- OTHER COMMAND ...]\n");
      return 2;
    }
  }
  terminal = open("/dev/tty", O_RDWR | O_CLOEXEC);
  null_device = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (terminal < 0 || null_device < 0) {
    std::fprintf(stderr, "no terminal: run it in a tmux pane (bench/terminal_bench.sh)\n");
    return 1;
  }
  if (!OpenSilentTerminal()) {
    std::perror("pseudo-terminal");
    return 1;
  }
  std::string folder = CopyFolder(argv[0], "terminal_bench_copies");
  std::string tool = CopyAndEvict(TAVRIX_TOOL, folder, "tavrix");
  std::string writer = CopyAndEvict(TAVRIX_STREAM_WRITER, folder, "stream_writer");
  std::vector<std::string> same_bytes = {writer, TAVRIX_ATTRIBUTION,
                                         "Tavrix.exe converter version " TAVRIX_VERSION,
                                         "Run Tavrix /? for help", "3232235521"};
  std::vector<Case> cases = {
      {"tavrix 192.168.0.1", {tool, "192.168.0.1"}, Target::kTerminal, {}},
      {"the same bytes from C", same_bytes, Target::kTerminal, {}},
      {"one line from C",
       {CopyAndEvict(TAVRIX_MINIMAL_WRITER, folder, "minimal_writer")},
       Target::kTerminal,
       {}},
      {"tavrix /b 192.168.0.1", {tool, "/b", "192.168.0.1"}, Target::kTerminal, {}},
      {"tavrix 192.168.0.1 >/dev/null 2>&1", {tool, "192.168.0.1"}, Target::kRedirected, {}},
      {"silent terminal: tavrix 192.168.0.1", {tool, "192.168.0.1"}, Target::kSilentPty, {}},
      {"silent terminal: the same bytes from C", same_bytes, Target::kSilentPty, {}},
  };
  if (first_other < argc) {
    cases.push_back({"other",
                     std::vector<std::string>(argv + first_other, argv + argc),
                     Target::kTerminal,
                     {}});
  }
  if (!Measure(cases, rounds)) return 1;
  ClearScreen();

  std::printf("%d rounds, each case once a round in a shuffled order\n", rounds);
  std::printf("%-42s %10s %14s %14s\n", "case", "median us", "/ same bytes", "/ redirected");
  for (const Case& c : cases) {
    const Case& yardstick = c.target == Target::kSilentPty ? cases[6] : cases[1];
    std::printf("%-42s %10.1f %14.3f %14.3f\n", c.name.c_str(), Median(c.microseconds),
                MedianRatio(c, yardstick), MedianRatio(c, cases[4]));
  }
  return 0;
}
