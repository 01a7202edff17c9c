// The list mode, `tavrix /b -`, beside the other ways of converting many addresses, on the same
// file of random dotted quads: a C loop over fgets, inet_aton and printf (-O2, static, the tool's
// hardening flags), a mawk one-liner, perl's inet_aton, Python's ipaddress, and one run of the
// tool per address (on a sample, its time scaled up to the whole list).
//
// Every executable is first copied the same way into a folder of its own and evicted from the page
// cache (a file that the linker wrote starts slower than a copy of it). The first round checks
// that every program's output is the C loop's, and is not measured. Then every round runs each
// case once, in a shuffled order, each a fresh process in a session of its own with standard
// input on the list file and standard output and error on /dev/null; each case's figure is the
// median over the rounds of its time divided by the C loop's in the same round. Last comes the
// tool's cost curve from 1,000 to 10,000,000 lines, beside the C loop on the same files.
//
// The other directions run in the same rounds: `tavrix /b /r -` on the same addresses as numbers,
// `tavrix /b /c -` on them as blocks of random prefixes (host bits set) and as blocks of random
// masks, and `tavrix /b /s -` on them as ranges: the range of each random block ("FIRST-LAST",
// one block out), and ranges of random length from each address (several blocks out). Each is
// checked in the first round against the output that it must give, and divided by `tavrix /b -`
// in the same round: the lists have the same number of lines, so that is the ratio per line.
//
//   tavrix_list_bench [--rounds N] [--lines N] [--sample N] [--curve-rounds N]
//
// On a busy machine, pinning it to one processor (taskset -c N) steadies the figures.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "executable_copy.h"
#include "median.h"
#include "timed_run.h"

extern char** environ;

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "tavrix_list_bench: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

struct Case {
  std::string name;
  std::vector<std::vector<std::string>> commands;  // one run each, one after the other
  std::string input;                               // the file on standard input
  double scale;                                    // the share of the list that the runs convert
  std::vector<double> seconds;
  std::string expected = {};  // the output that the first round checks; empty: the C loop's
};

// Runs the command in a new session, standard input on the file (or /dev/null) and standard
// output on the given path, made afresh, and gives its wall time in seconds; -1 when it failed.
// The files are opened outside the timed run.
double RunOnce(const std::vector<std::string>& command, const std::string& input,
               const char* output) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  int in = open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY | O_CLOEXEC);
  int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int error = open("/dev/null", O_WRONLY | O_CLOEXEC);
  double seconds = in >= 0 && out >= 0 && error >= 0 ? TimedRun(argv.data(), in, out, error) : -1;
  for (int fd : {in, out, error}) {
    if (fd >= 0) close(fd);
  }
  return seconds;
}

// All the case's runs, one after the other.
double RunCase(const Case& c, const char* output) {
  double total = 0;
  for (const std::vector<std::string>& command : c.commands) {
    double seconds = RunOnce(command, c.input, output);
    if (seconds < 0) {
      std::fprintf(stderr, "tavrix_list_bench: %s did not exit with status 0\n", c.name.c_str());
      std::exit(1);
    }
    total += seconds;
  }
  return total;
}

std::string ReadWhole(const std::string& path) {
  std::string bytes;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) Die("cannot read " + path);
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    bytes.append(buffer, got);
  }
  std::fclose(file);
  return bytes;
}

// Random dotted quads, one a line; gives the addresses too when asked.
std::string WriteList(const std::string& path, long lines, std::mt19937& random,
                      std::vector<std::string>* addresses = nullptr) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) Die("cannot write " + path);
  std::uniform_int_distribution<int> field(0, 255);
  for (long i = 0; i < lines; ++i) {
    char line[20];
    int length = std::snprintf(line, sizeof line, "%d.%d.%d.%d", field(random), field(random),
                               field(random), field(random));
    if (addresses != nullptr) addresses->emplace_back(line, static_cast<std::size_t>(length));
    line[length] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(length) + 1, file);
  }
  if (std::fclose(file) != 0) Die("cannot write " + path);
  return path;
}

// The addresses as numbers, one a line, and as blocks of random prefixes with their host bits
// left set; gives the outputs that `/r -` and `/c -` must give (the addresses again, and each
// block's first and last numbers).
struct OtherLists {
  std::string numbers, blocks, masked, block_ranges, ranges;
  std::string dotted_output, range_output, block_range_output, range_blocks_output;
};

std::string Dotted(std::uint32_t value) {
  return std::to_string(value >> 24) + "." + std::to_string(value >> 16 & 0xFF) + "." +
         std::to_string(value >> 8 & 0xFF) + "." + std::to_string(value & 0xFF);
}

// The fewest blocks from first to last, as the tool writes them; the reference for its output.
std::string RangeBlocks(std::uint64_t first, std::uint64_t last) {
  std::string blocks;
  while (first <= last) {
    int bits = 0;
    while (bits < 32 && first % (std::uint64_t{2} << bits) == 0 &&
           first + (std::uint64_t{2} << bits) - 1 <= last) {
      ++bits;
    }
    if (!blocks.empty()) blocks += ' ';
    blocks += Dotted(static_cast<std::uint32_t>(first)) + "/" + std::to_string(32 - bits);
    first += std::uint64_t{1} << bits;
  }
  return blocks;
}

OtherLists WriteOtherLists(const std::string& folder, const std::vector<std::string>& addresses,
                           std::mt19937& random) {
  OtherLists lists = {folder + "/numbers.txt",
                      folder + "/blocks.txt",
                      folder + "/masked.txt",
                      folder + "/block-ranges.txt",
                      folder + "/ranges.txt",
                      {},
                      {},
                      {},
                      {}};
  std::string numbers;
  std::string blocks;
  std::string masked;
  std::string block_ranges;
  std::string ranges;
  std::uniform_int_distribution<unsigned> prefixes(0, 32);
  std::uniform_int_distribution<unsigned> lengths(0, 16);
  for (const std::string& address : addresses) {
    unsigned a, b, c, d;
    std::sscanf(address.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    const std::uint32_t value = a << 24 | b << 16 | c << 8 | d;
    const unsigned prefix = prefixes(random);
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    numbers += std::to_string(value) + "\n";
    blocks += address + "/" + std::to_string(prefix) + "\n";
    lists.dotted_output += address + "\n";
    const std::string range =
        std::to_string(value & mask) + " " + std::to_string((value & mask) | ~mask) + "\n";
    lists.range_output += range;
    masked += address + "/" + Dotted(mask) + "\n";
    block_ranges += Dotted(value & mask) + "-" + Dotted((value & mask) | ~mask) + "\n";
    lists.block_range_output += Dotted(value & mask) + "/" + std::to_string(prefix) + "\n";
    const std::uint64_t last =
        std::min<std::uint64_t>(0xFFFFFFFF, value + (random() & ((1u << lengths(random)) - 1)));
    ranges += address + " " + Dotted(static_cast<std::uint32_t>(last)) + "\n";
    lists.range_blocks_output += RangeBlocks(value, last) + "\n";
  }
  for (const auto& [path, bytes] : {std::pair{lists.numbers, &numbers},
                                    {lists.blocks, &blocks},
                                    {lists.masked, &masked},
                                    {lists.block_ranges, &block_ranges},
                                    {lists.ranges, &ranges}}) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes->data(), 1, bytes->size(), file) != bytes->size() ||
        std::fclose(file) != 0) {
      Die("cannot write " + path);
    }
  }
  return lists;
}

// Runs every case once a round in a shuffled order; gives each round's C loop time first.
void Measure(std::vector<Case>& cases, int rounds, std::mt19937& random) {
  std::vector<std::size_t> order(cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  for (int round = 0; round < rounds; ++round) {
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t i : order) cases[i].seconds.push_back(RunCase(cases[i], "/dev/null"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  int curve_rounds = 3;
  long lines = 2000000;
  long sample = 2000;
  for (int i = 1; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--rounds" && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (option == "--curve-rounds" && i + 1 < argc) {
      curve_rounds = std::max(0, std::atoi(argv[++i]));
    } else if (option == "--lines" && i + 1 < argc) {
      lines = std::max(1L, std::atol(argv[++i]));
    } else if (option == "--sample" && i + 1 < argc) {
      sample = std::max(1L, std::atol(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: %s [--rounds N] [--lines N] [--sample N] [--curve-rounds N]\n",
                   argv[0]);
      return 2;
    }
  }
  sample = std::min(sample, lines);

  std::string folder = CopyFolder(argv[0], "list_bench_copies");
  std::string tool = CopyAndEvict(TAVRIX_TOOL, folder, "tavrix");
  std::string c_loop = CopyAndEvict(TAVRIX_LIST_C_LOOP, folder, "list_c_loop");
  std::string mawk = CopyAndEvict("/usr/bin/mawk", folder, "mawk");
  std::string perl = CopyAndEvict("/usr/bin/perl", folder, "perl");
  std::string python = CopyAndEvict("/usr/bin/python3", folder, "python3");

  std::mt19937 random(20261616);
  std::vector<std::string> addresses;
  std::string list = WriteList(folder + "/list.txt", lines, random, &addresses);

  std::vector<Case> cases;
  cases.push_back({"C loop (fgets, inet_aton, printf)", {{c_loop}}, list, 1, {}});
  cases.push_back({"tavrix /b -", {{tool, "/b", "-"}}, list, 1, {}});
  const std::size_t address_list_case = cases.size() - 1;
  OtherLists other = WriteOtherLists(folder, addresses, random);
  cases.push_back({"tavrix /b /r - (numbers)",
                   {{tool, "/b", "/r", "-"}},
                   other.numbers,
                   1,
                   {},
                   other.dotted_output});
  cases.push_back({"tavrix /b /c - (blocks)",
                   {{tool, "/b", "/c", "-"}},
                   other.blocks,
                   1,
                   {},
                   other.range_output});
  cases.push_back({"tavrix /b /c - (masks)",
                   {{tool, "/b", "/c", "-"}},
                   other.masked,
                   1,
                   {},
                   other.range_output});
  cases.push_back({"tavrix /b /s - (one block each)",
                   {{tool, "/b", "/s", "-"}},
                   other.block_ranges,
                   1,
                   {},
                   other.block_range_output});
  cases.push_back({"tavrix /b /s - (random lengths)",
                   {{tool, "/b", "/s", "-"}},
                   other.ranges,
                   1,
                   {},
                   other.range_blocks_output});
  const std::size_t other_cases[] = {address_list_case, cases.size() - 5, cases.size() - 4,
                                     cases.size() - 3,  cases.size() - 2, cases.size() - 1};
  cases.push_back(
      {"mawk", {{mawk, "-F.", "{printf \"%.0f\\n\", (($1*256+$2)*256+$3)*256+$4}"}}, list, 1, {}});
  cases.push_back({"perl inet_aton",
                   {{perl, "-MSocket", "-nle", "print unpack(\"N\", inet_aton($_))"}},
                   list,
                   1,
                   {}});
  cases.push_back({"python3 ipaddress",
                   {{python, "-c",
                     "import sys, ipaddress\n"
                     "for line in sys.stdin: print(int(ipaddress.IPv4Address(line.strip())))"}},
                   list,
                   1,
                   {}});
  Case per_address = {"tavrix /b ADDRESS, one run each", {}, "", 1, {}};
  for (long i = 0; i < sample; ++i) {
    per_address.commands.push_back({tool, "/b", addresses[static_cast<std::size_t>(i)]});
  }
  per_address.scale = static_cast<double>(sample) / static_cast<double>(lines);
  cases.push_back(per_address);

  // The unmeasured first round: the evicted copies come back from the disk, and every list's
  // output must be the C loop's.
  const std::string checked = folder + "/output.txt";
  std::string expected;
  for (Case& c : cases) {
    if (c.commands.size() != 1) {
      RunCase(c, "/dev/null");
      continue;
    }
    RunCase(c, checked.c_str());
    std::string output = ReadWhole(checked);
    if (!c.expected.empty()) {
      if (output != c.expected) {
        std::fprintf(stderr, "tavrix_list_bench: %s does not give the expected output\n",
                     c.name.c_str());
        return 1;
      }
    } else if (expected.empty()) {
      expected = output;
    } else if (output != expected) {
      std::fprintf(stderr, "tavrix_list_bench: %s does not give the C loop's output\n",
                   c.name.c_str());
      return 1;
    }
  }
  unlink(checked.c_str());

  Measure(cases, rounds, random);
  std::printf(
      "%ld random dotted quads; %d rounds, each case once a round in a shuffled order; "
      "one run per address on %ld of them, scaled up; copies in %s\n",
      lines, rounds, sample, folder.c_str());
  std::printf("%-36s %12s %14s %16s\n", "case", "median s", "ns per line", "ratio to C loop");
  for (const Case& c : cases) {
    std::vector<double> ratios;
    std::vector<double> whole;
    for (int r = 0; r < rounds; ++r) {
      whole.push_back(c.seconds[r] / c.scale);
      ratios.push_back(c.seconds[r] / c.scale / cases[0].seconds[r]);
    }
    std::printf("%-36s %12.3f %14.1f %16.3f\n", c.name.c_str(), Median(whole),
                Median(whole) * 1e9 / static_cast<double>(lines), Median(ratios));
  }
  // The three list forms, each beside `tavrix /b -` in the same round.
  std::printf("\nthe list forms beside tavrix /b -, %ld lines each\n", lines);
  std::printf("%-36s %14s %22s\n", "case", "ns per line", "ratio to tavrix /b -");
  for (std::size_t i : other_cases) {
    const Case& c = cases[i];
    std::vector<double> ratios;
    for (int r = 0; r < rounds; ++r) {
      ratios.push_back(c.seconds[r] / cases[address_list_case].seconds[r]);
    }
    std::printf("%-36s %14.1f %22.3f\n", c.name.c_str(),
                Median(c.seconds) * 1e9 / static_cast<double>(lines), Median(ratios));
  }
  unlink(list.c_str());
  for (const std::string* path :
       {&other.numbers, &other.blocks, &other.masked, &other.block_ranges, &other.ranges}) {
    unlink(path->c_str());
  }
  if (curve_rounds == 0) return 0;

  // The cost curve: the tool and the C loop on lists of growing length, side by side.
  const std::vector<long> counts = {1000, 10000, 100000, 1000000, 10000000};
  std::vector<Case> curve;
  for (long n : counts) {
    std::string path = WriteList(folder + "/curve-" + std::to_string(n) + ".txt", n, random);
    curve.push_back({"tavrix", {{tool, "/b", "-"}}, path, 1, {}});
    curve.push_back({"C loop", {{c_loop}}, path, 1, {}});
  }
  Measure(curve, curve_rounds, random);
  std::printf("\ncost curve: %d rounds\n", curve_rounds);
  std::printf("%-10s %12s %14s %14s %16s\n", "lines", "tavrix ms", "ns per line", "C loop ms",
              "ratio to C loop");
  for (std::size_t k = 0; k < counts.size(); ++k) {
    const Case& c = curve[2 * k];
    const Case& yardstick = curve[2 * k + 1];
    std::vector<double> ratios;
    for (int r = 0; r < curve_rounds; ++r) ratios.push_back(c.seconds[r] / yardstick.seconds[r]);
    std::printf("%-10ld %12.2f %14.1f %14.2f %16.3f\n", counts[k], Median(c.seconds) * 1e3,
                Median(c.seconds) * 1e9 / static_cast<double>(counts[k]),
                Median(yardstick.seconds) * 1e3, Median(ratios));
    unlink(c.input.c_str());
  }
  return 0;
}
