// The exhaustive proof of the list modes' fast paths, run by tools/check: the plain-quad readers
// (the portable form, and the SSSE3 form where the processor has it) against ConvertAddress, the
// number writer against the loop that it replaced, the plain-number reader against
// ReadPlainNumber, the dotted writer against the field texts, and the plain-block and pair readers
// (single and batched) against ReadAddressBlock and ReadAddressRange.
//   0. every batch form (quads, numbers, blocks, masked blocks, ranges and the block list's lines)
//      where it hands over to the read's tail: every shape and near miss at every place of the
//      read's end, against the unreadable page and before the next read's bytes, LF and CR LF;
//   1. every one of the 2^32 canonical quads, ended by LF, and a sample of them by CR LF: read,
//      with ConvertAddress's value and the whole line's bytes;
//   2. every field string of 1 to 3 digits (leading zeros, 256 to 999) in each of the four places;
//   3. mutated quads and short random lines over digits, point, CR, LF, blank, tab, signs, e, &, H,
//      NUL, 0x80 and 0xFF: read exactly when the line up to its LF is a plain quad, and then as
//      ConvertAddress reads it; the two forms alike on every one;
//   4. the batch reader over lists of plain quads and near misses, line for line the same;
//   5. PutDecimalDigits against the old digit-count and divide-by-100 loop on all 2^32 values;
//   6. every number 0 to 4294967295 in its digits, ended by LF, and a sample by CR LF: read with
//      ReadPlainNumber's value and the line's bytes; its dotted line the field texts';
//   7. number near misses (leading zeros, 11 and more digits, 4294967296 and about it, edited
//      numbers, short random lines over the bytes of 3 and "/"): read exactly when the line is 1
//      to 10 digits of a 32-bit value, and then as ReadPlainNumber reads it;
//   8. blocks of random fields (leading zeros, above 255) and prefixes (leading zeros, above 32),
//      edited blocks and short random lines: read by all three block readers exactly when the
//      line is a plain quad of fields to 255, "/" and 1 or 2 digits to 32, as ReadAddressBlock;
//   9. the number and block batch readers over lists with near misses, line for line the single
//      readers; the block lines' writer on random pairs, line for line PutDecimalDigits's;
//  10. every one of the 2^32 masks: PrefixOfMask's prefix exactly for the contiguous ones;
//  11. masked blocks and ranges of random quads (contiguous masks and near ones, ranges forwards
//      and backwards, "-" and " " between), edited and random lines: read by the pair readers
//      (portable, SSSE3, batch) exactly when the line is a plain pair that the exact step takes,
//      and as ReadAddressBlock and ReadAddressRange read it; the batch readers over lists of
//      pairs, prefixed blocks and near misses, line for line; the dotted and range lines' writers
//      on random values, line for line the single writers'.
// Every line lies at the end of a readable page, its window's last byte the page's last, so that
// a reader that looked further would fault. All processors take part; a failure names the first
// differing input of its stage and the status is 1.
//
//   plain_quad_proof [--threads N]
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/decimal_text.h"
#include "conversion/address_block.h"
#include "conversion/address_range.h"
#include "conversion/convert_address.h"
#include "conversion/dotted_address.h"
#include "conversion/dotted_lines.h"
#include "conversion/plain_number.h"
#include "conversion/plain_number_line.h"
#include "conversion/plain_pair.h"
#include "conversion/plain_quad.h"

namespace {

// The number writer as it was: the digit count by a loop, then pairs by division by 100.
int OldPutDecimalDigits(std::uint32_t value, char* out) {
  static const char* const pairs =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  int count = 1;
  for (std::uint32_t bound = 10; count < 10 && value >= bound; bound *= 10) ++count;
  char* at = out + count;
  while (value >= 100) {
    at -= 2;
    std::memcpy(at, pairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(at - 2, pairs + 2 * value, 2);
  } else {
    at[-1] = static_cast<char>('0' + value);
  }
  return count;
}

std::string Shown(std::string_view bytes) {
  std::string shown = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    }
  }
  return shown + "\"";
}

// The case that this thread checks, for the fault handler: a reader that looks past the readable
// bytes faults at the page behind them, and the handler names the case instead of dying bare.
struct CaseNote {
  const char* stage = "";
  const char* reader = "";  // the reader or batch under check
  const char* bytes = nullptr;
  const char* end = nullptr;  // the read's end, where the readable bytes end for the reader
  std::size_t offset = 0;     // the line's distance from the read's end, when one is named
};
thread_local CaseNote note;

// Appends text to a buffer, as a signal handler may.
struct FaultText {
  char text[1024];
  std::size_t size = 0;
  void Add(const char* part) {
    while (*part != '\0' && size < sizeof text) text[size++] = *part++;
  }
  void AddNumber(std::size_t value) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0 && size < sizeof text) text[size++] = digits[--count];
  }
  void AddBytes(const char* bytes, std::size_t length) {
    Add("\"");
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
        const char one[2] = {static_cast<char>(c), '\0'};
        Add(one);
      } else {
        const char escaped[5] = {'\\', 'x', "0123456789ABCDEF"[c >> 4], "0123456789ABCDEF"[c & 15],
                                 '\0'};
        Add(escaped);
      }
    }
    Add("\"");
  }
};

// A fault: the stage, the reader and the bytes that it was given, up to the read's end; then the
// process ends with status 1, as a failed stage does.
void ReportFault(int) {
  FaultText report;
  report.Add("plain_quad_proof: ");
  report.Add(note.stage);
  report.Add(": FAILED, a read past the readable bytes (SIGSEGV) in the ");
  report.Add(note.reader);
  if (note.bytes != nullptr && note.end != nullptr) {
    report.Add(" on ");
    const std::size_t length = static_cast<std::size_t>(note.end - note.bytes);
    report.AddBytes(note.bytes, length < 96 ? length : 96);
    report.Add(length < 96 ? " (the read ends there)" : "...");
  }
  if (note.offset != 0) {
    report.Add(", the line under check ");
    report.AddNumber(note.offset);
    report.Add(" bytes before the read's end");
  }
  report.Add("\n");
  const ssize_t ignored = write(STDOUT_FILENO, report.text, report.size);
  (void)ignored;
  _exit(1);
}

void ReportFaults() {
  struct sigaction action = {};
  action.sa_handler = ReportFault;
  sigemptyset(&action.sa_mask);
  sigaction(SIGSEGV, &action, nullptr);
  sigaction(SIGBUS, &action, nullptr);
}

// The first failure of a stage: the lowest task that failed, and what it found.
struct Failure {
  std::mutex lock;
  std::uint64_t task = UINT64_MAX;
  std::string what;
  void Record(std::uint64_t at_task, const std::string& found) {
    std::lock_guard<std::mutex> hold(lock);
    if (at_task < task) {
      task = at_task;
      what = found;
    }
  }
  std::uint64_t First() {
    std::lock_guard<std::mutex> hold(lock);
    return task;
  }
};

// The bytes of a list at most this long lie before a page that cannot be read.
constexpr std::size_t kListBytes = std::size_t{1} << 16;

// A window of kPlainQuadWindow bytes that ends where the readable memory ends, and the room for a
// list of kListBytes that ends there too.
class Window {
 public:
  Window() {
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t readable = (kListBytes + page - 1) / page * page;
    void* pages =
        mmap(nullptr, readable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED ||
        mprotect(static_cast<char*>(pages) + readable, page, PROT_NONE) != 0) {
      std::perror("plain_quad_proof: mmap");
      std::exit(2);
    }
    end_ = static_cast<char*>(pages) + readable;
  }
  char* at(std::size_t size = tavrix::kPlainQuadWindow) const { return end_ - size; }
  char* end() const { return end_; }

 private:
  char* end_;
};

// The reference: whether the line (without its line end) is four fields of 1 to 3 digits
// separated by single points.
bool IsPlainQuad(std::string_view line) {
  int fields = 0;
  std::size_t digits = 0;
  for (char c : line) {
    if (c >= '0' && c <= '9') {
      if (++digits > 3) return false;
    } else if (c == '.') {
      if (digits == 0 || ++fields > 3) return false;
      digits = 0;
    } else {
      return false;
    }
  }
  return fields == 3 && digits > 0;
}

// Checks both readers on the window's bytes; an empty text when they are right, else what is
// wrong. must_read: the window holds a plain quad line, which must be read.
std::string CheckWindow(const char* at, bool must_read) {
  note.reader = "single quad readers";
  note.bytes = at;
  note.end = at + tavrix::kPlainQuadWindow;
  const std::string_view window(at, tavrix::kPlainQuadWindow);
  // What the list makes of the window: the line up to its first LF, a CR before it dropped.
  const std::size_t lf = window.find('\n');
  std::string_view line = window.substr(0, lf == std::string_view::npos ? 0 : lf);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const bool plain = lf != std::string_view::npos && IsPlainQuad(line);
  if (must_read && !plain) return "the proof's own input is no plain quad: " + Shown(window);
  const std::size_t expected_taken = plain ? lf + 1 : 0;
  const std::uint32_t expected_value = plain ? tavrix::ConvertAddress(line) : 0;

  struct Form {
    const char* name;
    std::size_t (*read)(const char*, std::uint32_t*);
  };
  const Form forms[] = {{"portable", tavrix::ReadPlainQuadPortable},
                        {"SSSE3", tavrix::ReadPlainQuadSsse3}};
  for (const Form& form : forms) {
    if (form.read == tavrix::ReadPlainQuadSsse3 && !tavrix::PlainQuadSsse3Available()) continue;
    std::uint32_t value = 0xDEADBEEF;
    const std::size_t taken = form.read(at, &value);
    if (taken != expected_taken || (taken != 0 && value != expected_value)) {
      char found[160];
      std::snprintf(found, sizeof found,
                    " the %s reader takes %zu bytes, value %u; ConvertAddress's line: %zu bytes, "
                    "value %u",
                    form.name, taken, taken != 0 ? value : 0, expected_taken, expected_value);
      return "on " + Shown(window) + found;
    }
  }
  return "";
}

// Runs tasks 0..count-1 on all threads, in rising order handed out; stops taking tasks beyond
// one that failed, so that the failure reported is the first.
template <typename Task>
bool RunStage(const char* name, std::uint64_t count, unsigned threads, Task task) {
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::uint64_t> next{0};
  Failure failure;
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      note = CaseNote();
      note.stage = name;
      Window window;
      for (;;) {
        const std::uint64_t index = next.fetch_add(1);
        if (index >= count || index > failure.First()) return;
        std::string found = task(index, window);
        if (!found.empty()) failure.Record(index, found);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failure.task != UINT64_MAX) {
    std::printf("plain_quad_proof: %s: FAILED, first differing input:%s\n", name,
                failure.what.c_str());
    return false;
  }
  std::printf("plain_quad_proof: %s: agree (%.1f s)\n", name, seconds);
  std::fflush(stdout);
  return true;
}

// The canonical text of each field value.
struct FieldTexts {
  char text[256][4];
  unsigned char length[256];
  FieldTexts() {
    for (int i = 0; i < 256; ++i) {
      length[i] = static_cast<unsigned char>(std::snprintf(text[i], sizeof text[i], "%d", i));
    }
  }
};
const FieldTexts kFields;

// Puts the line at the window's start and fills the rest with fill bytes.
void Place(char* at, const char* line, std::size_t length, char fill) {
  std::memset(at, fill, tavrix::kPlainQuadWindow);
  std::memcpy(at, line, length);
}

// The bytes that follow a line in the window: the next line's start, or stray bytes.
constexpr char kFills[] = {'7', '.', '\n', '\r', '\0', '\xFF'};

constexpr std::uint64_t kQuadsPerTask = std::uint64_t{1} << 22;

std::string CheckQuads(std::uint64_t task, const Window& window) {
  char* const at = window.at();
  char line[20];
  const std::uint64_t first = task * kQuadsPerTask;
  for (std::uint64_t v = first; v < first + kQuadsPerTask; ++v) {
    std::size_t length = 0;
    for (int shift = 24; shift >= 0; shift -= 8) {
      const unsigned field = static_cast<unsigned>(v >> shift) & 0xFF;
      std::memcpy(line + length, kFields.text[field], 4);
      length += kFields.length[field];
      line[length++] = '.';
    }
    --length;
    const char fill = kFills[v % sizeof kFills];
    line[length] = '\n';
    Place(at, line, length + 1, fill);
    std::string found = CheckWindow(at, true);
    if (!found.empty()) return found;
    if (v % 61 == 0) {
      line[length] = '\r';
      line[length + 1] = '\n';
      Place(at, line, length + 2, fill);
      found = CheckWindow(at, true);
      if (!found.empty()) return found;
    }
  }
  return "";
}

// Every field string of 1 to 3 digits, in the place named by the task, the other three fields
// from a set of their own.
std::vector<std::string> FieldStrings() {
  std::vector<std::string> strings;
  for (int digits = 1; digits <= 3; ++digits) {
    int count = digits == 1 ? 10 : digits == 2 ? 100 : 1000;
    for (int i = 0; i < count; ++i) {
      char text[12];
      std::snprintf(text, sizeof text, "%0*d", digits, i);
      strings.push_back(text);
    }
  }
  return strings;
}
const std::vector<std::string> kFieldStrings = FieldStrings();
const char* const kOthers[] = {"0", "1", "9", "10", "99", "100", "255", "000", "007", "256"};
constexpr int kOtherCount = sizeof kOthers / sizeof kOthers[0];

std::string CheckFieldStrings(std::uint64_t task, const Window& window) {
  char* const at = window.at();
  const int place = static_cast<int>(task / kFieldStrings.size());
  const std::string& field = kFieldStrings[task % kFieldStrings.size()];
  for (int others = 0; others < kOtherCount * kOtherCount * kOtherCount; ++others) {
    std::string line;
    int rest = others;
    for (int i = 0; i < 4; ++i) {
      if (i > 0) line += '.';
      if (i == place) {
        line += field;
      } else {
        line += kOthers[rest % kOtherCount];
        rest /= kOtherCount;
      }
    }
    for (const char* end : {"\n", "\r\n"}) {
      const std::string ended = line + end;
      Place(at, ended.data(), ended.size(), kFills[others % sizeof kFills]);
      std::string found = CheckWindow(at, true);
      if (!found.empty()) return found;
    }
  }
  return "";
}

// The bytes of the near misses, digits and the point the likeliest.
constexpr char kAlphabet[] = "0123456789.0123456789.\r\n \t+-eE&Hh";
constexpr std::size_t kAlphabetSize = sizeof kAlphabet - 1 + 3;  // and NUL, 0x80, 0xFF

char AlphabetByte(std::mt19937_64& random) {
  const std::size_t i = random() % kAlphabetSize;
  if (i < sizeof kAlphabet - 1) return kAlphabet[i];
  return i == sizeof kAlphabet - 1 ? '\0' : i == sizeof kAlphabet ? '\x80' : '\xFF';
}

char SlashOrAlphabetByte(std::mt19937_64& random) {
  return random() % 8 == 0 ? '/' : AlphabetByte(random);
}

// One to three bytes of `line` replaced, inserted or dropped, each new one a slash now and then.
void EditLine(std::string& line, std::mt19937_64& random) {
  const int edits = 1 + static_cast<int>(random() % 3);
  for (int e = 0; e < edits; ++e) {
    const std::size_t where = random() % (line.size() + 1);
    switch (random() % 3) {
      case 0:
        if (where < line.size()) line[where] = SlashOrAlphabetByte(random);
        break;
      case 1:
        line.insert(where, 1, SlashOrAlphabetByte(random));
        break;
      default:
        if (where < line.size()) line.erase(where, 1);
        break;
    }
  }
}

constexpr std::uint64_t kMissesPerTask = std::uint64_t{1} << 20;

std::string CheckNearMisses(std::uint64_t task, const Window& window) {
  char* const at = window.at();
  std::mt19937_64 random(task * 0x9E3779B97F4A7C15ull + 23);
  char bytes[tavrix::kPlainQuadWindow + 8];
  for (std::uint64_t i = 0; i < kMissesPerTask; ++i) {
    std::size_t length;
    if (i % 2 == 0) {
      // A canonical quad and its line end, then one to three bytes replaced, inserted or dropped.
      const std::uint32_t v = static_cast<std::uint32_t>(random());
      length = 0;
      for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned field = v >> shift & 0xFF;
        std::memcpy(bytes + length, kFields.text[field], 4);
        length += kFields.length[field];
        bytes[length++] = '.';
      }
      --length;
      if (random() % 4 == 0) bytes[length++] = '\r';
      bytes[length++] = '\n';
      const int edits = 1 + static_cast<int>(random() % 3);
      for (int e = 0; e < edits; ++e) {
        const std::size_t where = random() % (length + 1);
        switch (random() % 3) {
          case 0:
            if (where < length) bytes[where] = AlphabetByte(random);
            break;
          case 1:
            if (length < tavrix::kPlainQuadWindow) {
              std::memmove(bytes + where + 1, bytes + where, length - where);
              bytes[where] = AlphabetByte(random);
              ++length;
            }
            break;
          default:
            if (where < length) {
              std::memmove(bytes + where, bytes + where + 1, length - where - 1);
              --length;
            }
            break;
        }
      }
    } else {
      // A short random line.
      length = random() % (tavrix::kPlainQuadWindow + 1);
      for (std::size_t k = 0; k < length; ++k) bytes[k] = AlphabetByte(random);
    }
    for (std::size_t k = length; k < tavrix::kPlainQuadWindow; ++k) bytes[k] = AlphabetByte(random);
    std::memcpy(at, bytes, tavrix::kPlainQuadWindow);
    std::string found = CheckWindow(at, false);
    if (!found.empty()) return found;
  }
  return "";
}

constexpr std::uint64_t kNumbersPerTask = std::uint64_t{1} << 22;

std::string CheckNumbers(std::uint64_t task, const Window&) {
  const std::uint64_t first = task * kNumbersPerTask;
  for (std::uint64_t v = first; v < first + kNumbersPerTask; ++v) {
    char old_digits[tavrix::kMostDecimalDigits];
    char new_digits[tavrix::kMostDecimalDigits];
    const int old_count = OldPutDecimalDigits(static_cast<std::uint32_t>(v), old_digits);
    const int new_count = tavrix::PutDecimalDigits(static_cast<std::uint32_t>(v), new_digits);
    if (old_count != new_count ||
        std::memcmp(old_digits, new_digits, static_cast<std::size_t>(old_count)) != 0) {
      return " " + std::to_string(v) + ": PutDecimalDigits writes " +
             Shown(std::string_view(new_digits, static_cast<std::size_t>(new_count)));
    }
  }
  return "";
}

// The number and block readers. Each kind of line: its window, the exact step's reading of a line
// (the list's line, its line end dropped), the reference shape of the lines that the fast reader
// must take, and its readers.
constexpr std::uint32_t kLargestNumber = 4294967295;

// The reference: 1 to 10 digits and nothing else.
bool IsPlainNumber(std::string_view line) {
  if (line.empty() || line.size() > 10) return false;
  for (char c : line) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The reference: a plain quad of fields 0 to 255, "/", 1 or 2 digits of 0 to 32.
bool IsPlainBlock(std::string_view line) {
  const std::size_t slash = line.find('/');
  if (slash == std::string_view::npos || !IsPlainQuad(line.substr(0, slash))) return false;
  unsigned field = 0;
  for (std::size_t i = 0; i < slash; ++i) {
    if (line[i] == '.') {
      field = 0;
    } else if ((field = field * 10 + static_cast<unsigned>(line[i] - '0')) > 255) {
      return false;
    }
  }
  const std::string_view prefix = line.substr(slash + 1);
  if (prefix.empty() || prefix.size() > 2) return false;
  unsigned value = 0;
  for (char c : prefix) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 32;
}

// The reference: a plain quad of fields 0 to 255, the separator, a plain quad of fields 0 to 255.
bool IsPlainPair(std::string_view line, char separator, char other_separator) {
  const std::size_t middle = line.find_first_of(std::string{separator, other_separator});
  if (middle == std::string_view::npos) return false;
  for (std::string_view quad : {line.substr(0, middle), line.substr(middle + 1)}) {
    if (!IsPlainQuad(quad)) return false;
    unsigned field = 0;
    for (char c : quad) {
      if (c == '.') {
        field = 0;
      } else if ((field = field * 10 + static_cast<unsigned>(c - '0')) > 255) {
        return false;
      }
    }
  }
  return true;
}

// The list's line in a window: up to its first LF, a CR before it dropped; false when the window
// holds no LF.
bool ListLine(std::string_view window, std::string_view* line, std::size_t* lf) {
  *lf = window.find('\n');
  if (*lf == std::string_view::npos) return false;
  *line = window.substr(0, *lf);
  if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
  return true;
}

std::string Mismatch(const char* reader, std::string_view window, std::size_t taken,
                     const std::string& value, std::size_t expected_taken,
                     const std::string& expected_value) {
  return "on " + Shown(window) + " the " + reader + " reader takes " + std::to_string(taken) +
         " bytes, " + (taken != 0 ? value : "-") +
         "; the exact step's line: " + std::to_string(expected_taken) + " bytes, " +
         (expected_taken != 0 ? expected_value : "-");
}

// Checks the number reader on the window at the page's end; must_read as in CheckWindow.
std::string CheckNumberWindow(const char* at, bool must_read) {
  note.reader = "single number reader";
  note.bytes = at;
  note.end = at + tavrix::kPlainNumberWindow;
  const std::string_view window(at, tavrix::kPlainNumberWindow);
  std::string_view line;
  std::size_t lf = 0;
  const bool ended = ListLine(window, &line, &lf);
  const std::optional<std::uint32_t> exact =
      ended ? tavrix::ReadPlainNumber(line, kLargestNumber) : std::nullopt;
  const bool plain = ended && IsPlainNumber(line) && exact.has_value();
  if (must_read && !plain) return "the proof's own input is no plain number: " + Shown(window);
  const std::size_t expected_taken = plain ? lf + 1 : 0;
  std::uint32_t value = 0xDEADBEEF;
  const std::size_t taken = tavrix::ReadPlainNumberLine(at, &value);
  if (taken != expected_taken || (taken != 0 && value != *exact)) {
    return Mismatch("number", window, taken, std::to_string(value), expected_taken,
                    plain ? std::to_string(*exact) : "");
  }
  return "";
}

std::string RangeText(const tavrix::AddressRange& range) {
  return std::to_string(range.first) + " " + std::to_string(range.last);
}

// Checks the block readers on the line at the start of a 64-byte stretch that ends the readable
// memory: the portable and SSSE3 readers on its first kPlainBlockWindow bytes moved to the page's
// end, and the batch reader (which finds line feeds 64 bytes at a time) on the stretch.
std::string CheckBlockStretch(const Window& window, const char* bytes, bool must_read) {
  constexpr std::size_t kStretch = 64;
  char* const stretch = window.at(kStretch);
  std::memcpy(stretch, bytes, kStretch);
  note.reader = "block readers";
  note.bytes = stretch;
  note.end = window.end();
  const std::string shown(stretch, tavrix::kPlainBlockWindow);
  std::string_view line;
  std::size_t lf = 0;
  const bool ended = ListLine(std::string_view(stretch, kStretch), &line, &lf);
  const bool plain = ended && IsPlainBlock(line);
  if (must_read && !plain) return "the proof's own input is no plain block: " + Shown(shown);
  std::optional<tavrix::AddressRange> exact = plain ? tavrix::ReadAddressBlock(line) : std::nullopt;
  if (plain && !exact) return "on " + Shown(shown) + " the exact step reads no block";
  const std::size_t expected_taken = plain ? lf + 1 : 0;
  const std::string expected = plain ? RangeText(*exact) : "";

  std::uint32_t bounds[2] = {0xDEADBEEF, 0xDEADBEEF};
  const char* next = nullptr;
  const std::size_t count = tavrix::ReadPlainBlocks(stretch, window.end(), bounds, 1, &next);
  const std::size_t batch_taken = static_cast<std::size_t>(next - stretch);
  if (count != (plain ? 1u : 0u) || batch_taken != expected_taken ||
      (count == 1 && (bounds[0] != exact->first || bounds[1] != exact->last))) {
    return Mismatch("batch block", shown, batch_taken, RangeText({bounds[0], bounds[1]}),
                    expected_taken, expected);
  }

  char* const at = window.at(tavrix::kPlainBlockWindow);
  std::memmove(at, stretch, tavrix::kPlainBlockWindow);
  struct Form {
    const char* name;
    std::size_t (*read)(const char*, tavrix::AddressRange*);
  };
  const Form forms[] = {{"portable block", tavrix::ReadPlainBlockPortable},
                        {"SSSE3 block", tavrix::ReadPlainBlockSsse3}};
  for (const Form& form : forms) {
    if (form.read == tavrix::ReadPlainBlockSsse3 && !tavrix::PlainQuadSsse3Available()) continue;
    tavrix::AddressRange range = {0xDEADBEEF, 0xDEADBEEF};
    const std::size_t taken = form.read(at, &range);
    if (taken != expected_taken ||
        (taken != 0 && (range.first != exact->first || range.last != exact->last))) {
      return Mismatch(form.name, shown, taken, RangeText(range), expected_taken, expected);
    }
  }
  return "";
}

// Every number 0 to 4294967295 in its canonical digits, ended by LF, and a sample by CR LF: read
// with ReadPlainNumber's value and the line's bytes; and the dotted writer's line for it the
// field texts joined by points, and the line end.
std::string CheckAllNumbers(std::uint64_t task, const Window& window) {
  char* const at = window.at(tavrix::kPlainNumberWindow);
  constexpr std::size_t kLines = 256;
  std::uint32_t values[kLines];
  static thread_local char expected[kLines * 16];
  static thread_local char written[kLines * 16 + 16];
  const std::uint64_t first = task * kQuadsPerTask;
  for (std::uint64_t v = first; v < first + kQuadsPerTask; ++v) {
    const std::uint32_t value = static_cast<std::uint32_t>(v);
    std::memset(at, kFills[v % sizeof kFills], tavrix::kPlainNumberWindow);
    const std::size_t length = static_cast<std::size_t>(tavrix::PutDecimalDigits(value, at));
    at[length] = '\n';
    const std::optional<std::uint32_t> exact =
        tavrix::ReadPlainNumber(std::string_view(at, length), kLargestNumber);
    note.reader = "single number reader";
    note.bytes = at;
    note.end = window.end();
    std::uint32_t read = 0xDEADBEEF;
    const std::size_t taken = tavrix::ReadPlainNumberLine(at, &read);
    if (!exact || *exact != value || taken != length + 1 || read != value) {
      return CheckNumberWindow(at, true) + " (" + std::to_string(value) + ")";
    }
    if (v % 61 == 0) {
      at[length] = '\r';
      at[length + 1] = '\n';
      const std::string found = CheckNumberWindow(at, true);
      if (!found.empty()) return found;
    }
    values[v % kLines] = value;
    if (v % kLines != kLines - 1) continue;
    // The batch's dotted lines from the field texts, against the writer's.
    std::size_t size = 0;
    for (std::uint32_t dotted : values) {
      for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned field = dotted >> shift & 0xFF;
        std::memcpy(expected + size, kFields.text[field], 4);
        size += kFields.length[field];
        expected[size++] = shift > 0 ? '.' : '\n';
      }
    }
    const char* const written_end = tavrix::PutDottedLines(values, kLines, "\n", written);
    if (static_cast<std::size_t>(written_end - written) != size ||
        std::memcmp(written, expected, size) != 0) {
      // The first line that differs, written alone.
      std::size_t line_start = 0;
      for (std::uint32_t dotted : values) {
        const std::size_t line_end =
            static_cast<const char*>(std::memchr(expected + line_start, '\n', 16)) - expected + 1;
        char one[32];
        const char* const one_end = tavrix::PutDottedLines(&dotted, 1, "\n", one);
        const std::string_view line(expected + line_start, line_end - line_start);
        if (std::string_view(one, static_cast<std::size_t>(one_end - one)) != line) {
          return " " + std::to_string(dotted) + ": PutDottedLines writes " +
                 Shown(std::string_view(one, static_cast<std::size_t>(one_end - one)));
        }
        line_start = line_end;
      }
      return " a batch of 256 values from " + std::to_string(values[0]) +
             ": PutDottedLines writes another batch than its lines";
    }
  }
  return "";
}

// Random digits with leading zeros, the numbers about 4294967295 in 10 and 11 digits, 11 and more
// digits, edited numbers and short random lines over the near misses' bytes and "/".
std::string CheckNumberMisses(std::uint64_t task, const Window& window) {
  char* const at = window.at(tavrix::kPlainNumberWindow);
  std::mt19937_64 random(task * 0x9E3779B97F4A7C15ull + 41);
  char bytes[tavrix::kPlainNumberWindow + 8];
  for (std::uint64_t i = 0; i < kMissesPerTask; ++i) {
    std::size_t length = 0;
    switch (i % 4) {
      case 0: {
        // 1 to 12 digits, zeros likely.
        length = 1 + random() % 12;
        for (std::size_t k = 0; k < length; ++k) {
          bytes[k] = random() % 3 == 0 ? '0' : static_cast<char>('0' + random() % 10);
        }
        break;
      }
      case 1: {
        // About the largest number, in 10 or 11 digits.
        const std::uint64_t v = kLargestNumber - 20 + random() % 41;
        length = static_cast<std::size_t>(std::snprintf(bytes, sizeof bytes, "%0*llu",
                                                        random() % 2 == 0 ? 10 : 11,
                                                        static_cast<unsigned long long>(v)));
        break;
      }
      case 2: {
        // A number with one to three bytes replaced, inserted or dropped.
        length = static_cast<std::size_t>(
            tavrix::PutDecimalDigits(static_cast<std::uint32_t>(random()), bytes));
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e) {
          const std::size_t where = random() % (length + 1);
          if (random() % 2 == 0 && where < length) {
            bytes[where] = random() % 4 == 0 ? '/' : AlphabetByte(random);
          } else if (length < tavrix::kPlainNumberWindow) {
            std::memmove(bytes + where + 1, bytes + where, length - where);
            bytes[where] = AlphabetByte(random);
            ++length;
          }
        }
        break;
      }
      default:
        length = random() % (tavrix::kPlainNumberWindow + 1);
        for (std::size_t k = 0; k < length; ++k) {
          bytes[k] = random() % 16 == 0 ? '/' : AlphabetByte(random);
        }
        break;
    }
    if (length < tavrix::kPlainNumberWindow) {
      switch (random() % 4) {
        case 0:
          break;
        case 1:
          if (length + 2 <= tavrix::kPlainNumberWindow) {
            bytes[length++] = '\r';
          }
          bytes[length++] = '\n';
          break;
        default:
          bytes[length++] = '\n';
          break;
      }
    }
    for (std::size_t k = length; k < tavrix::kPlainNumberWindow; ++k)
      bytes[k] = AlphabetByte(random);
    std::memcpy(at, bytes, tavrix::kPlainNumberWindow);
    std::string found = CheckNumberWindow(at, false);
    if (!found.empty()) return found;
  }
  return "";
}

// A field of a block: canonical mostly, else with leading zeros or above 255.
std::string BlockField(std::mt19937_64& random) {
  if (random() % 8 != 0) return kFields.text[random() % 256];
  return kFieldStrings[random() % kFieldStrings.size()];
}

// A prefix: 0 to 32 mostly, then with a leading zero, up to 99, or three digits.
std::string BlockPrefix(std::mt19937_64& random) {
  switch (random() % 8) {
    case 0:
      return "0" + std::to_string(random() % 10);
    case 1:
      return std::to_string(random() % 100);
    case 2:
      return std::to_string(random() % 1000);
    default:
      return std::to_string(random() % 33);
  }
}

// Blocks of random fields and prefixes, LF and CR LF; then the same edited, and short random lines
// over the near misses' bytes and "/".
std::string CheckBlocks(std::uint64_t task, const Window& window) {
  std::mt19937_64 random(task * 0xA0761D6478BD642Full + 7);
  char bytes[64];
  for (std::uint64_t i = 0; i < kMissesPerTask; ++i) {
    std::string line;
    const bool edited = i % 3 == 1;
    if (i % 3 == 2) {
      const std::size_t length = random() % 22;
      for (std::size_t k = 0; k < length; ++k) {
        line += random() % 10 == 0 ? '/' : AlphabetByte(random);
      }
    } else {
      for (int field = 0; field < 4; ++field) {
        if (field > 0) line += '.';
        line += BlockField(random);
      }
      line += '/';
      line += BlockPrefix(random);
      line += random() % 4 == 0 ? "\r\n" : "\n";
      if (edited) EditLine(line, random);
    }
    if (line.size() > sizeof bytes) line.resize(sizeof bytes);
    std::memcpy(bytes, line.data(), line.size());
    for (std::size_t k = line.size(); k < sizeof bytes; ++k) bytes[k] = AlphabetByte(random);
    const bool canonical = !edited && i % 3 == 0;
    std::string_view ended;
    std::size_t lf = 0;
    const bool must_read = canonical &&
                           ListLine(std::string_view(bytes, sizeof bytes), &ended, &lf) &&
                           IsPlainBlock(ended);
    std::string found = CheckBlockStretch(window, bytes, must_read);
    if (!found.empty()) return found;
  }
  return "";
}

// The block lines' writer on random pairs, each line against its numbers written alone: small
// values (0 among them) likelier, as host bits cleared and set give them.
std::string CheckPairLines(std::uint64_t task, const Window&) {
  std::mt19937_64 random(task * 0x8EBC6AF09C88C6E3ull + 3);
  constexpr std::size_t kLines = 256;
  std::uint32_t values[2 * kLines];
  char written[kLines * (2 * tavrix::kMostDecimalDigits + 3)];
  for (int batch = 0; batch < 1024; ++batch) {
    for (std::uint32_t& value : values) {
      // The high 32 bits less 0 to 32 of them: a shift by 64 at once would be undefined.
      value = static_cast<std::uint32_t>((random() >> 32) >> (random() % 33));
    }
    const char* const line_end = batch % 2 == 0 ? "\n" : "\r\n";
    const char* const written_end = tavrix::PutDecimalPairLines(values, kLines, line_end, written);
    std::string expected;
    for (std::size_t i = 0; i < kLines; ++i) {
      char digits[tavrix::kMostDecimalDigits];
      for (int k = 0; k < 2; ++k) {
        expected.append(
            digits, static_cast<std::size_t>(tavrix::PutDecimalDigits(values[2 * i + k], digits)));
        expected += k == 0 ? " " : line_end;
      }
      if (std::string_view(written, std::min<std::size_t>(
                                        expected.size(), static_cast<std::size_t>(
                                                             written_end - written))) != expected) {
        return " " + std::to_string(values[2 * i]) + " " + std::to_string(values[2 * i + 1]) +
               ": PutDecimalPairLines writes another line than the two numbers'";
      }
    }
    if (static_cast<std::size_t>(written_end - written) != expected.size()) {
      return " a batch of task " + std::to_string(task) + ": PutDecimalPairLines ends elsewhere";
    }
  }
  return "";
}

// A list of the kind's plain lines with near misses among them, read in batches: each batch's
// values the single reader's line by line, stopping only at a line that the single reader does
// not take, or within a window of the end.
struct ListKind {
  const char* name;
  std::uint64_t seed;
  std::size_t window;
  std::size_t values;  // a line's
  std::string (*plain_line)(std::mt19937_64&);
  char (*junk_byte)(std::mt19937_64&);  // the bytes of a near miss after a plain line
  std::size_t (*read_one)(const char*, std::uint32_t*);
  std::size_t (*read_batch)(const char*, const char*, std::uint32_t*, std::size_t, const char**);
  const char* batch_name;
};

std::string PlainQuadText(std::mt19937_64& random) {
  const std::uint32_t v = static_cast<std::uint32_t>(random());
  std::string line;
  for (int shift = 24; shift >= 0; shift -= 8) {
    line.append(kFields.text[v >> shift & 0xFF], kFields.length[v >> shift & 0xFF]);
    if (shift > 0) line += '.';
  }
  return line;
}

std::string PlainNumberText(std::mt19937_64& random) {
  const std::uint32_t v = static_cast<std::uint32_t>(random() >> (random() % 32));
  return std::to_string(v);
}

std::string PlainBlockText(std::mt19937_64& random) {
  std::string line;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) line += '.';
    line += kFields.text[random() % 256];
  }
  return line + "/" + std::to_string(random() % 33);
}

std::size_t ReadOneBlock(const char* at, std::uint32_t* bounds) {
  tavrix::AddressRange range;
  const std::size_t taken = tavrix::ReadPlainBlockPortable(at, &range);
  bounds[0] = range.first;
  bounds[1] = range.last;
  return taken;
}

const ListKind kQuadList = {"quad",
                            5,
                            tavrix::kPlainQuadWindow,
                            1,
                            PlainQuadText,
                            AlphabetByte,
                            tavrix::ReadPlainQuadPortable,
                            tavrix::ReadPlainQuads,
                            "chosen quad batch"};
const ListKind kNumberList = {"number",
                              17,
                              tavrix::kPlainNumberWindow,
                              1,
                              PlainNumberText,
                              SlashOrAlphabetByte,
                              tavrix::ReadPlainNumberLine,
                              tavrix::ReadPlainNumberLines,
                              "number batch"};
const ListKind kBlockList = {"block",
                             17,
                             tavrix::kPlainBlockWindow,
                             2,
                             PlainBlockText,
                             SlashOrAlphabetByte,
                             ReadOneBlock,
                             tavrix::ReadPlainBlocks,
                             "chosen block batch"};

std::string CheckListBatches(const ListKind& kind, std::uint64_t task, const Window& window) {
  std::mt19937_64 random(task * 0xD1B54A32D192ED03ull + kind.seed);
  std::string list;
  while (list.size() < kListBytes - 64) {
    list += kind.plain_line(random);
    switch (random() % 16) {
      case 0:
        list += "\r\n";
        break;
      case 1:
        for (int k = static_cast<int>(random() % 24); k > 0; --k) list += kind.junk_byte(random);
        list += '\n';
        break;
      default:
        list += '\n';
        break;
    }
  }
  list.resize(kListBytes - random() % 64);
  char* const begin = window.end() - list.size();
  std::memcpy(begin, list.data(), list.size());
  const char* at = begin;
  const char* const end = window.end();
  std::uint32_t values[512];
  while (static_cast<std::size_t>(end - at) >= kind.window) {
    const std::size_t most = 1 + random() % 256;
    note.reader = kind.batch_name;
    note.bytes = at;
    note.end = end;
    const char* next = nullptr;
    const std::size_t count = kind.read_batch(at, end, values, most, &next);
    for (std::size_t i = 0; i < count; ++i) {
      std::uint32_t value[2] = {0, 0};
      const std::size_t taken = kind.read_one(at, value);
      if (taken == 0 ||
          std::memcmp(value, values + kind.values * i, kind.values * sizeof(std::uint32_t)) != 0) {
        return std::string(" the ") + kind.name + " batch at byte " + std::to_string(at - begin) +
               " of list " + std::to_string(task) + ": " +
               Shown(std::string_view(at, kind.window)) + " read as " +
               std::to_string(values[kind.values * i]);
      }
      at += taken;
    }
    std::uint32_t value[2] = {0, 0};
    if (next != at || (count < most && static_cast<std::size_t>(end - at) >= kind.window &&
                       kind.read_one(at, value) != 0)) {
      return std::string(" the ") + kind.name + " batch at byte " + std::to_string(at - begin) +
             " of list " + std::to_string(task) + " stops wrongly";
    }
    if (count < most) {
      const void* lf = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
      if (lf == nullptr) break;
      at = static_cast<const char*>(lf) + 1;
    }
  }
  return "";
}

// A list of plain quads (LF and CR LF) with a near miss among them now and then, read in batches
// as the list mode reads it.
std::string CheckBatches(std::uint64_t task, const Window& window) {
  return CheckListBatches(kQuadList, task, window);
}

std::string CheckNumberBatches(std::uint64_t task, const Window& window) {
  return CheckListBatches(kNumberList, task, window);
}

std::string CheckBlockBatches(std::uint64_t task, const Window& window) {
  return CheckListBatches(kBlockList, task, window);
}

// The hand-offs of the batch readers to the read's tail. Each kind of plain line (quads, numbers,
// blocks) in every shape, and near misses of each, stands after 64 to 127 bytes of plain lines of
// its kind (none, or 128 runs of them from the shortest line on) and before more of them, and the
// read ends at every place from the line's start to its window and 64 bytes beyond: so that every
// 64-byte search, every line-feed hand-off and every line-by-line window meets its last byte at
// every distance from the read's end. Each batch form reads the list from its start, with `most`
// large and with `most` ending at the line; the read's end stands against the unreadable page, and
// again before the bytes that would follow it (the next read's, in the tool), where a reader that
// looked past the end takes or refuses a line wrongly instead of faulting. Each batch must give
// exactly the lines that the exact step gives for each whole line within the read that has its
// window before the end. The pairs (masked blocks, ranges with either separator) likewise, and the
// block list's lines, prefixed and masked blocks mixed, each with its own window.
struct HandOffKind {
  const char* name;
  std::size_t window;                // the widest of its lines'
  std::size_t values;                // a line's
  std::size_t shortest, longest;     // a plain line's bytes with its line end
  std::vector<std::string> targets;  // the lines put at every place, without their line ends
  // A plain line of exactly `length` bytes with its line end.
  std::string (*plain_line)(std::size_t length, std::mt19937_64& random);
  // The exact step: the line's window when the line, its line end dropped, is a plain line (its
  // values in `values`), else 0.
  std::size_t (*exact)(std::string_view line, std::uint32_t* values);
};

struct BatchForm {
  const char* name;
  std::size_t (*read_batch)(const char*, const char*, std::uint32_t*, std::size_t, const char**);
  bool ssse3;  // run only where the processor has SSSE3
};

// Digits of a field of `length` digits, at most 255.
std::string FieldOfLength(std::size_t length, std::mt19937_64& random) {
  const unsigned low[] = {0, 0, 10, 100};
  const unsigned high[] = {0, 9, 99, 255};
  return std::to_string(low[length] + random() % (high[length] - low[length] + 1));
}

// `chars` bytes of a plain quad: four fields of 1 to 3 digits, their lengths at random.
std::string QuadOfLength(std::size_t chars, std::mt19937_64& random) {
  std::size_t lengths[4] = {1, 1, 1, 1};
  for (std::size_t extra = chars - 7; extra > 0;) {
    const std::size_t field = random() % 4;
    if (lengths[field] < 3) {
      ++lengths[field];
      --extra;
    }
  }
  std::string quad;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) quad += '.';
    quad += FieldOfLength(lengths[field], random);
  }
  return quad;
}

// The line end that fills a line to `length` bytes of which `chars` at least and `most_chars` at
// most are its text: CR LF at random where both fit.
std::size_t EndBytes(std::size_t length, std::size_t least_chars, std::size_t most_chars,
                     std::mt19937_64& random) {
  if (length - 1 > most_chars) return 2;
  if (length - 2 < least_chars) return 1;
  return 1 + random() % 2;
}

std::string Ended(std::string text, std::size_t end_bytes) {
  return text + (end_bytes == 2 ? "\r\n" : "\n");
}

std::string PlainQuadLine(std::size_t length, std::mt19937_64& random) {
  const std::size_t end = EndBytes(length, 7, 15, random);
  return Ended(QuadOfLength(length - end, random), end);
}

std::string PlainNumberLine(std::size_t length, std::mt19937_64& random) {
  const std::size_t end = EndBytes(length, 1, 10, random);
  std::string number = std::to_string(1 + random() % 9);
  while (number.size() < length - end) number += static_cast<char>('0' + random() % 10);
  if (number.size() == 10) number[0] = '1';
  return Ended(number, end);
}

std::string PlainBlockLine(std::size_t length, std::mt19937_64& random) {
  const std::size_t end = EndBytes(length, 9, 18, random);
  const std::size_t chars = length - end;
  const std::size_t prefix_digits = chars == 9 ? 1 : chars == 18 ? 2 : 1 + random() % 2;
  const std::string prefix =
      prefix_digits == 1 ? std::to_string(random() % 10) : std::to_string(10 + random() % 23);
  return Ended(QuadOfLength(chars - 1 - prefix_digits, random) + "/" + prefix, end);
}

// A mask of `chars` bytes (7, 9, 11, 13 or 15): ones then zeros, its one field that is neither 0
// nor 255 at random.
std::string MaskOfLength(std::size_t chars, std::mt19937_64& random) {
  const char* const partial[] = {"128", "192", "224", "240", "248", "252", "254", "255"};
  std::string mask;
  for (std::size_t field = 0; field < 4; ++field) {
    if (field > 0) mask += '.';
    const std::size_t wide = (chars - 7) / 2;  // the fields of three digits
    mask += field + 1 < wide ? "255" : field + 1 == wide ? partial[random() % 8] : "0";
  }
  return mask;
}

// A plain masked block of `length` bytes (16 to 33) with its line end.
std::string PlainMaskedLine(std::size_t length, std::mt19937_64& random) {
  const std::size_t end = EndBytes(length, 15, 31, random);
  const std::size_t chars = length - end;
  std::size_t mask_chars = 0;
  do {
    mask_chars = 7 + 2 * (random() % 5);
  } while (chars - 1 < mask_chars + 7 || chars - 1 > mask_chars + 15);
  return Ended(
      QuadOfLength(chars - 1 - mask_chars, random) + "/" + MaskOfLength(mask_chars, random), end);
}

// A plain range of `length` bytes (16 to 33) with its line end: either separator, its first
// address not after its last.
std::string PlainRangeLine(std::size_t length, std::mt19937_64& random) {
  const std::size_t end = EndBytes(length, 15, 31, random);
  const std::size_t chars = length - end;
  const std::size_t least = chars - 1 > 22 ? chars - 1 - 15 : 7;
  const std::size_t first_chars =
      least + random() % (std::min<std::size_t>(15, chars - 8) - least + 1);
  std::string first = QuadOfLength(first_chars, random);
  std::string last = QuadOfLength(chars - 1 - first_chars, random);
  if (tavrix::ConvertAddress(first) > tavrix::ConvertAddress(last)) std::swap(first, last);
  return Ended(first + (random() % 2 == 0 ? "-" : " ") + last, end);
}

// A line of the block list: a prefixed block or a masked block, at random where both fit.
std::string PlainBlockListLine(std::size_t length, std::mt19937_64& random) {
  const bool masked = length > 20 || (length >= 16 && random() % 2 == 0);
  return masked ? PlainMaskedLine(length, random) : PlainBlockLine(length, random);
}

std::size_t ExactQuad(std::string_view line, std::uint32_t* values) {
  if (!IsPlainQuad(line)) return 0;
  values[0] = tavrix::ConvertAddress(line);
  return tavrix::kPlainQuadWindow;
}

std::size_t ExactNumber(std::string_view line, std::uint32_t* values) {
  if (!IsPlainNumber(line)) return 0;
  const std::optional<std::uint32_t> exact = tavrix::ReadPlainNumber(line, kLargestNumber);
  if (!exact) return 0;
  values[0] = *exact;
  return tavrix::kPlainNumberWindow;
}

// The exact step's range of a line that `plain` says is plain, into `values`; `window` or 0.
std::size_t ExactRangeOf(bool plain, std::optional<tavrix::AddressRange> (*read)(std::string_view),
                         std::string_view line, std::size_t window, std::uint32_t* values) {
  if (!plain) return 0;
  const std::optional<tavrix::AddressRange> exact = read(line);
  if (!exact) return 0;
  values[0] = exact->first;
  values[1] = exact->last;
  return window;
}

std::size_t ExactBlock(std::string_view line, std::uint32_t* values) {
  return ExactRangeOf(IsPlainBlock(line), tavrix::ReadAddressBlock, line, tavrix::kPlainBlockWindow,
                      values);
}

std::size_t ExactMaskedBlock(std::string_view line, std::uint32_t* values) {
  return ExactRangeOf(IsPlainPair(line, '/', '/'), tavrix::ReadAddressBlock, line,
                      tavrix::kPlainPairWindow, values);
}

std::size_t ExactRange(std::string_view line, std::uint32_t* values) {
  return ExactRangeOf(IsPlainPair(line, '-', ' '), tavrix::ReadAddressRange, line,
                      tavrix::kPlainPairWindow, values);
}

std::size_t ExactBlockListLine(std::string_view line, std::uint32_t* values) {
  const std::size_t block = ExactBlock(line, values);
  return block != 0 ? block : ExactMaskedBlock(line, values);
}

// The 81 quad shapes, each with its widest fields (9, 99, 255) and, where it has a field of three
// digits, with that field 999 (a quad of value 0, no block); the near misses follow from them.
std::vector<std::string> QuadShapeTexts(bool over) {
  std::vector<std::string> texts;
  for (int shape = 0; shape < 81; ++shape) {
    const int lengths[4] = {shape / 27 + 1, shape / 9 % 3 + 1, shape / 3 % 3 + 1, shape % 3 + 1};
    std::string text;
    bool changed = false;
    for (int field = 0; field < 4; ++field) {
      if (field > 0) text += '.';
      if (over && !changed && lengths[field] == 3) {
        text += "999";
        changed = true;
      } else {
        text += lengths[field] == 1 ? "9" : lengths[field] == 2 ? "99" : "255";
      }
    }
    if (!over || changed) texts.push_back(text);
  }
  return texts;
}

// Every shape, then each with a stray byte before its line end (an x or a blank), which no reader
// may take for the CR of a CR LF.
std::vector<std::string> WithStrays(std::vector<std::string> texts) {
  const std::size_t count = texts.size();
  for (std::size_t i = 0; i < count; ++i) {
    texts.push_back(texts[i] + "x");
    if (i % 3 == 0) texts.push_back(texts[i] + " ");
  }
  return texts;
}

std::vector<std::string> QuadTargets() {
  std::vector<std::string> texts = QuadShapeTexts(false);
  for (const std::string& over : QuadShapeTexts(true)) texts.push_back(over);
  texts.push_back("1.2.3");
  texts.push_back("1.2.3.4.5");
  texts.push_back("1.2..3");
  return WithStrays(texts);
}

std::vector<std::string> NumberTargets() {
  std::vector<std::string> texts;
  for (int digits = 1; digits < 10; ++digits) texts.push_back(std::string(digits, '9'));
  for (const char* text :
       {"4294967295", "4294967296", "9999999999", "0000000000", "12345678901", "1", "0", "00"}) {
    texts.push_back(text);
  }
  return WithStrays(texts);
}

std::vector<std::string> BlockTargets() {
  std::vector<std::string> texts;
  for (const std::string& quad : QuadShapeTexts(false)) {
    for (const char* prefix : {"8", "32", "33", "0", "07"}) texts.push_back(quad + "/" + prefix);
  }
  for (const std::string& quad : QuadShapeTexts(true)) texts.push_back(quad + "/24");
  texts.push_back("1.2.3.4/");
  texts.push_back("1.2.3.4/123");
  texts.push_back("1.2.3.4//8");
  return WithStrays(texts);
}

// The masks of each shape (fields of 1 or 3 digits, ones then zeros), the widest and narrowest of
// each, after the longest and the shortest address; then every quad shape before the longest mask.
std::vector<std::string> MaskedShapeTexts() {
  std::vector<std::string> texts;
  for (const char* mask :
       {"0.0.0.0", "128.0.0.0", "255.0.0.0", "255.128.0.0", "255.255.0.0", "255.255.128.0",
        "255.255.255.0", "255.255.255.128", "255.255.255.255"}) {
    texts.push_back(std::string("255.255.255.255/") + mask);
    texts.push_back(std::string("0.0.0.0/") + mask);
  }
  for (const std::string& quad : QuadShapeTexts(false)) texts.push_back(quad + "/255.255.255.255");
  return texts;
}

// The masked blocks' near misses: masks not contiguous or not quads, fields above 255, the
// separators doubled or missing.
std::vector<std::string> MaskedMisses() {
  std::vector<std::string> texts;
  for (const std::string& over : QuadShapeTexts(true)) texts.push_back(over + "/255.0.0.0");
  for (const char* text :
       {"1.2.3.4/255.0.255.0", "1.2.3.4/0.255.255.255", "1.2.3.4/255.255.255.254x",
        "1.2.3.4/256.0.0.0", "1.2.3.4/999.255.255.255", "1.2.3.4/255.255.255",
        "1.2.3.4/255.255.255.0.0", "1.2.3.4//255.0.0.0", "1.2.3.4/", "1.2.3.4/255.255.255.2555",
        "1.2.3.4-255.0.0.0"}) {
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::string> MaskedTargets() {
  std::vector<std::string> texts = MaskedShapeTexts();
  for (const std::string& miss : MaskedMisses()) texts.push_back(miss);
  return WithStrays(texts);
}

// Every quad shape first before the longest address and last after the shortest, with each
// separator; then backwards ranges, fields above 255, the separators doubled, other or missing.
std::vector<std::string> RangeTargets() {
  std::vector<std::string> texts;
  for (const char* separator : {"-", " "}) {
    for (const std::string& quad : QuadShapeTexts(false)) {
      texts.push_back(quad + separator + "255.255.255.255");
      texts.push_back("0.0.0.0" + (separator + quad));
    }
    for (const std::string& over : QuadShapeTexts(true)) {
      texts.push_back("0.0.0.0" + (separator + over));
    }
    for (const char* text :
         {"9.9.9.9%1.1.1.1", "5.5.5.5%5.5.5.5", "1.1.1.1%%2.2.2.2", "1.1.1.1%", "%1.1.1.1",
          "1.1.1.1%2.2.2", "1.1.1.1%2.2.2.2.2", "256.0.0.0%300.0.0.0", "1.1.1.1%2.2.2.2%3.3.3.3"}) {
      std::string text_with = text;
      for (char& c : text_with) {
        if (c == '%') c = separator[0];
      }
      texts.push_back(text_with);
    }
  }
  for (const char* text :
       {"1.1.1.1/2.2.2.2", "1.1.1.1\t2.2.2.2", "1.1.1.1- 2.2.2.2", "1.1.1.12.2.2.2"}) {
    texts.push_back(text);
  }
  return WithStrays(texts);
}

// The block list: the masked blocks' targets, and the prefixed blocks of every shape, among lines
// of both forms.
std::vector<std::string> BlockListTargets() {
  std::vector<std::string> texts = MaskedShapeTexts();
  for (const std::string& miss : MaskedMisses()) texts.push_back(miss);
  for (const std::string& quad : QuadShapeTexts(false)) {
    texts.push_back(quad + "/8");
    texts.push_back(quad + "/32");
  }
  texts.push_back("1.2.3.4/33");
  return WithStrays(texts);
}

const HandOffKind kHandOffKinds[] = {
    {"quad", tavrix::kPlainQuadWindow, 1, 8, 17, QuadTargets(), PlainQuadLine, ExactQuad},
    {"number", tavrix::kPlainNumberWindow, 1, 2, 12, NumberTargets(), PlainNumberLine, ExactNumber},
    {"block", tavrix::kPlainBlockWindow, 2, 10, 20, BlockTargets(), PlainBlockLine, ExactBlock},
    {"masked block", tavrix::kPlainPairWindow, 2, 16, 33, MaskedTargets(), PlainMaskedLine,
     ExactMaskedBlock},
    {"range", tavrix::kPlainPairWindow, 2, 16, 33, RangeTargets(), PlainRangeLine, ExactRange},
    {"block list", tavrix::kPlainPairWindow, 2, 10, 33, BlockListTargets(), PlainBlockListLine,
     ExactBlockListLine},
};

// Each kind's batch forms: the portable and SSSE3 ones (the tool calls the one that the processor
// runs, as the list stages below do).
struct KindForms {
  BatchForm forms[2];
  std::size_t count;
};
const KindForms kHandOffForms[] = {
    {{{"portable quad batch", tavrix::ReadPlainQuadsPortable, false},
      {"SSSE3 quad batch", tavrix::ReadPlainQuadsSsse3, true}},
     2},
    {{{"number batch", tavrix::ReadPlainNumberLines, false}}, 1},
    {{{"portable block batch", tavrix::ReadPlainBlocksPortable, false},
      {"SSSE3 block batch", tavrix::ReadPlainBlocksSsse3, true}},
     2},
    {{{"portable masked block batch", tavrix::ReadPlainMaskedBlocksPortable, false},
      {"SSSE3 masked block batch", tavrix::ReadPlainMaskedBlocksSsse3, true}},
     2},
    {{{"portable range batch", tavrix::ReadPlainRangesPortable, false},
      {"SSSE3 range batch", tavrix::ReadPlainRangesSsse3, true}},
     2},
    {{{"portable block line batch", tavrix::ReadPlainBlockLinesPortable, false},
      {"SSSE3 block line batch", tavrix::ReadPlainBlockLinesSsse3, true}},
     2},
};
static_assert(sizeof kHandOffForms / sizeof kHandOffForms[0] ==
              sizeof kHandOffKinds / sizeof kHandOffKinds[0]);

// The lines of a list as the exact step reads them: where each starts and ends (after its LF),
// and its values, up to the first that is no plain line or has no LF.
struct ExactLine {
  std::size_t start, stop;
  std::size_t window;  // the bytes that its reader needs before the read's end
  std::uint32_t values[2];
};

std::vector<ExactLine> ExactLines(const HandOffKind& kind, std::string_view list) {
  std::vector<ExactLine> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t lf = list.find('\n', at);
    if (lf == std::string_view::npos) break;
    std::string_view line = list.substr(at, lf - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ExactLine exact = {at, lf + 1, 0, {0, 0}};
    exact.window = kind.exact(line, exact.values);
    if (exact.window == 0) break;
    lines.push_back(exact);
    at = lf + 1;
  }
  return lines;
}

// A list: plain lines of `before` bytes, the target and its line end, plain lines after it.
std::string HandOffList(const HandOffKind& kind, const std::string& target, const char* line_end,
                        std::size_t before, std::size_t after, std::mt19937_64& random) {
  std::string list;
  while (list.size() < before) {
    const std::size_t rest = before - list.size();
    const std::size_t most = std::min(kind.longest, rest - kind.shortest);
    const std::size_t length =
        rest <= kind.longest ? rest : kind.shortest + random() % (most - kind.shortest + 1);
    list += kind.plain_line(length, random);
  }
  list += target + line_end;
  while (list.size() < before + target.size() + 2 + after) {
    list += kind.plain_line(kind.shortest + random() % (kind.longest - kind.shortest + 1), random);
  }
  return list;
}

constexpr std::size_t kBeforeSpan = 128;
constexpr std::size_t kBeyond = 64;  // the bytes of the list that follow the read's end

std::string CheckHandOffs(std::uint64_t task, const Window& window) {
  std::size_t kind_index = 0;
  std::uint64_t rest = task;
  while (rest >= 2 * kHandOffKinds[kind_index].targets.size()) {
    rest -= 2 * kHandOffKinds[kind_index].targets.size();
    ++kind_index;
  }
  const HandOffKind& kind = kHandOffKinds[kind_index];
  const KindForms& forms = kHandOffForms[kind_index];
  const std::string& target = kind.targets[rest / 2];
  const char* const line_end = rest % 2 == 0 ? "\n" : "\r\n";
  std::mt19937_64 random(task * 0x9E3779B97F4A7C15ull + 101);
  const std::size_t farthest = kind.window + 64;  // the target's start from the read's end
  // No line before the target, then every count of bytes that plain lines fill, over two runs of
  // 64: every place of the batch's start and of its 64-byte searches.
  for (std::size_t before = 0; before < kind.shortest + kBeforeSpan;
       before = before == 0 ? kind.shortest : before + 1) {
    const std::string list =
        HandOffList(kind, target, line_end, before, farthest + kBeyond, random);
    const std::vector<ExactLine> exact = ExactLines(kind, list);
    for (std::size_t distance = 0; distance <= farthest; ++distance) {
      const std::size_t size = before + distance;  // the read's bytes
      // The exact step's lines within the read, each with its window before the read's end.
      std::size_t expected = 0;
      while (expected < exact.size() && exact[expected].stop <= size &&
             size - exact[expected].start >= exact[expected].window) {
        ++expected;
      }
      std::size_t lines_before = 0;
      while (lines_before < exact.size() && exact[lines_before].start < before) ++lines_before;
      for (int guarded = 0; guarded < 2; ++guarded) {
        // Against the unreadable page, or before the bytes that follow in the list.
        char* const begin = window.end() - size - (guarded != 0 ? 0 : kBeyond);
        std::memcpy(begin, list.data(), size + (guarded != 0 ? 0 : kBeyond));
        const char* const end = begin + size;
        for (std::size_t f = 0; f < forms.count; ++f) {
          const BatchForm& form = forms.forms[f];
          if (form.ssse3 && !tavrix::PlainQuadSsse3Available()) continue;
          for (const std::size_t most : {std::size_t{256}, lines_before + 1, lines_before}) {
            if (most == 0) continue;
            note.reader = form.name;
            note.bytes = begin;
            note.end = end;
            note.offset = distance;
            std::uint32_t values[2 * 256];
            const char* next = nullptr;
            const std::size_t count = form.read_batch(begin, end, values, most, &next);
            const std::size_t want = std::min(expected, most);
            const std::size_t want_next = want == 0 ? 0 : exact[want - 1].stop;
            bool same = count == want && next == begin + want_next;
            for (std::size_t i = 0; same && i < count; ++i) {
              same = std::memcmp(values + kind.values * i, exact[i].values,
                                 kind.values * sizeof(std::uint32_t)) == 0;
            }
            if (same) continue;
            std::size_t differs = 0;
            while (differs < count && differs < want &&
                   std::memcmp(values + kind.values * differs, exact[differs].values,
                               kind.values * sizeof(std::uint32_t)) == 0) {
              ++differs;
            }
            std::string found =
                " the " + std::string(form.name) + " on " + Shown(std::string_view(begin, size)) +
                " (the read's end " + std::to_string(distance) + " bytes after " + Shown(target) +
                "'s start, " +
                (guarded != 0 ? "against the unreadable page" : "before the list's next bytes") +
                ", most " + std::to_string(most) + "): expected " + std::to_string(want) +
                " lines to byte " + std::to_string(want_next) + ", got " + std::to_string(count) +
                " to byte " + std::to_string(next - begin);
            if (differs < count && differs < want) {
              std::string read, exact_read;
              for (std::size_t k = 0; k < kind.values; ++k) {
                read += (k > 0 ? " " : "") + std::to_string(values[kind.values * differs + k]);
                exact_read += (k > 0 ? " " : "") + std::to_string(exact[differs].values[k]);
              }
              found += "; line " + std::to_string(differs) + " read as " + read +
                       ", the exact step's " + exact_read;
            }
            return found;
          }
        }
      }
    }
  }
  note.offset = 0;
  return "";
}

std::uint64_t HandOffTasks() {
  std::uint64_t tasks = 0;
  for (const HandOffKind& kind : kHandOffKinds) tasks += 2 * kind.targets.size();
  return tasks;
}

// Every mask: the prefix of exactly the contiguous ones, ones then zeros.
std::string CheckMasks(std::uint64_t task, const Window&) {
  const std::uint64_t first = task * kNumbersPerTask;
  for (std::uint64_t v = first; v < first + kNumbersPerTask; ++v) {
    const auto mask = static_cast<std::uint32_t>(v);
    unsigned ones = 0;
    while (ones < 32 && (mask >> (31 - ones) & 1) != 0) ++ones;
    const std::uint32_t contiguous = ones == 0 ? 0 : ~std::uint32_t{0} << (32 - ones);
    const std::optional<std::uint32_t> prefix = tavrix::PrefixOfMask(mask);
    if (prefix.has_value() != (mask == contiguous) || (prefix && *prefix != ones)) {
      return " mask " + std::to_string(mask) + ": PrefixOfMask gives " +
             (prefix ? std::to_string(*prefix) : std::string("none"));
    }
  }
  return "";
}

// One kind of pair: its separators, the exact step, and the readers of its line.
struct PairKind {
  const char* name;
  char separator;
  char other_separator;
  std::optional<tavrix::AddressRange> (*exact)(std::string_view);
  std::size_t (*portable)(const char*, tavrix::AddressRange*);
  std::size_t (*ssse3)(const char*, tavrix::AddressRange*);
  std::size_t (*batch)(const char*, const char*, std::uint32_t*, std::size_t, const char**);
};

const PairKind kMaskedBlocks = {"masked block",
                                '/',
                                '/',
                                tavrix::ReadAddressBlock,
                                tavrix::ReadPlainMaskedBlockPortable,
                                tavrix::ReadPlainMaskedBlockSsse3,
                                tavrix::ReadPlainBlockLines};
const PairKind kRanges = {"range",
                          '-',
                          ' ',
                          tavrix::ReadAddressRange,
                          tavrix::ReadPlainRangePortable,
                          tavrix::ReadPlainRangeSsse3,
                          tavrix::ReadPlainRanges};

// Checks the pair readers on the line at the start of a 64-byte stretch that ends the readable
// memory, as CheckBlockStretch does: the single readers on its first kPlainPairWindow bytes moved
// to the page's end, the batch reader on the stretch. The batch reader of blocks takes the
// prefixed blocks too, as the exact step does.
std::string CheckPairStretch(const PairKind& kind, const Window& window, const char* bytes,
                             bool must_read) {
  constexpr std::size_t kStretch = 64;
  char* const stretch = window.at(kStretch);
  std::memcpy(stretch, bytes, kStretch);
  const std::string shown(stretch, tavrix::kPlainPairWindow);
  std::string_view line;
  std::size_t lf = 0;
  const bool ended = ListLine(std::string_view(stretch, kStretch), &line, &lf);
  const std::optional<tavrix::AddressRange> exact =
      ended ? kind.exact(line) : std::optional<tavrix::AddressRange>();
  const bool plain = ended && IsPlainPair(line, kind.separator, kind.other_separator) && exact;
  if (must_read && !plain) return "the proof's own input is no plain pair: " + Shown(shown);
  const bool prefixed = ended && &kind == &kMaskedBlocks && IsPlainBlock(line);
  const std::size_t expected_taken = plain || prefixed ? lf + 1 : 0;
  const std::string expected = plain || prefixed ? RangeText(*exact) : "";

  std::uint32_t bounds[2] = {0xDEADBEEF, 0xDEADBEEF};
  const char* next = nullptr;
  const std::size_t count = kind.batch(stretch, window.end(), bounds, 1, &next);
  const std::size_t batch_taken = static_cast<std::size_t>(next - stretch);
  if (count != (expected_taken != 0 ? 1u : 0u) || batch_taken != expected_taken ||
      (count == 1 && (bounds[0] != exact->first || bounds[1] != exact->last))) {
    return Mismatch((std::string("batch ") + kind.name).c_str(), shown, batch_taken,
                    RangeText({bounds[0], bounds[1]}), expected_taken, expected);
  }

  char* const at = window.at(tavrix::kPlainPairWindow);
  std::memmove(at, stretch, tavrix::kPlainPairWindow);
  const std::size_t single_taken = plain ? lf + 1 : 0;
  for (int form = 0; form < 2; ++form) {
    if (form == 1 && !tavrix::PlainQuadSsse3Available()) continue;
    tavrix::AddressRange range = {0xDEADBEEF, 0xDEADBEEF};
    const std::size_t taken = (form == 0 ? kind.portable : kind.ssse3)(at, &range);
    if (taken != single_taken ||
        (taken != 0 && (range.first != exact->first || range.last != exact->last))) {
      return Mismatch((std::string(form == 0 ? "portable " : "SSSE3 ") + kind.name).c_str(), shown,
                      taken, RangeText(range), single_taken, plain ? expected : "");
    }
  }
  return "";
}

// A quad for a pair: canonical mostly, else a field with leading zeros or above 255.
std::string PairQuad(std::mt19937_64& random, std::uint32_t value) {
  std::string quad;
  for (int shift = 24; shift >= 0; shift -= 8) {
    quad +=
        random() % 16 != 0 ? std::string(kFields.text[value >> shift & 0xFF]) : BlockField(random);
    if (shift > 0) quad += '.';
  }
  return quad;
}

// The second quad of a pair: a mask, contiguous mostly and else a bit off, for blocks; an end
// after the first mostly, else before it, for ranges.
std::uint32_t SecondValue(const PairKind& kind, std::mt19937_64& random, std::uint32_t first) {
  if (&kind == &kMaskedBlocks) {
    const unsigned prefix = static_cast<unsigned>(random() % 33);
    std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    if (random() % 8 == 0) mask ^= std::uint32_t{1} << (random() % 32);
    return mask;
  }
  if (random() % 8 == 0) return static_cast<std::uint32_t>(random());
  const std::uint64_t last = first + (random() >> (random() % 64));
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(last, 0xFFFFFFFF));
}

std::string PairText(const PairKind& kind, std::mt19937_64& random) {
  const std::uint32_t first = static_cast<std::uint32_t>(random() >> (random() % 32));
  const char separator = random() % 2 == 0 ? kind.separator : kind.other_separator;
  return PairQuad(random, first) + separator + PairQuad(random, SecondValue(kind, random, first));
}

// Pairs of random quads, LF and CR LF; then the same edited, and short random lines over the near
// misses' bytes and "/".
std::string CheckPairs(const PairKind& kind, std::uint64_t task, const Window& window) {
  std::mt19937_64 random(task * 0xE7037ED1A0B428DBull + kind.separator);
  char bytes[64];
  for (std::uint64_t i = 0; i < kMissesPerTask; ++i) {
    std::string line;
    const bool edited = i % 3 == 1;
    if (i % 3 == 2) {
      const std::size_t length = random() % 36;
      for (std::size_t k = 0; k < length; ++k) line += SlashOrAlphabetByte(random);
    } else {
      line = PairText(kind, random) + (random() % 4 == 0 ? "\r\n" : "\n");
      if (edited) EditLine(line, random);
    }
    if (line.size() > sizeof bytes) line.resize(sizeof bytes);
    std::memcpy(bytes, line.data(), line.size());
    for (std::size_t k = line.size(); k < sizeof bytes; ++k) bytes[k] = SlashOrAlphabetByte(random);
    std::string_view ended;
    std::size_t lf = 0;
    const bool must_read =
        i % 3 == 0 && ListLine(std::string_view(bytes, sizeof bytes), &ended, &lf) &&
        IsPlainPair(ended, kind.separator, kind.other_separator) && kind.exact(ended).has_value();
    std::string found = CheckPairStretch(kind, window, bytes, must_read);
    if (!found.empty()) return found;
  }
  return "";
}

std::string CheckMaskedBlocks(std::uint64_t task, const Window& window) {
  return CheckPairs(kMaskedBlocks, task, window);
}

std::string CheckRanges(std::uint64_t task, const Window& window) {
  return CheckPairs(kRanges, task, window);
}

// The batch readers' lists: pairs, and for the block lines prefixed blocks among them; the single
// reader is the batch's own first step on each line (a batch of one).
std::string PlainBlockLineText(std::mt19937_64& random) {
  if (random() % 2 == 0) return PlainBlockText(random);
  std::string line = PlainQuadText(random) + "/";
  const unsigned prefix = static_cast<unsigned>(random() % 33);
  const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
  return line + kFields.text[mask >> 24] + "." + kFields.text[mask >> 16 & 0xFF] + "." +
         kFields.text[mask >> 8 & 0xFF] + "." + kFields.text[mask & 0xFF];
}

std::string PlainRangeText(std::mt19937_64& random) { return PairText(kRanges, random); }

// A line read by the batch reader alone, as the single reader of its list kind.
template <std::size_t (*kBatch)(const char*, const char*, std::uint32_t*, std::size_t,
                                const char**)>
std::size_t ReadOneOfBatch(const char* at, std::uint32_t* bounds) {
  const char* next = at;
  // The list's bytes end at the page's end, past which the batch reader never looks.
  return kBatch(at, at + tavrix::kPlainPairWindow, bounds, 1, &next) == 1
             ? static_cast<std::size_t>(next - at)
             : 0;
}

const ListKind kBlockLineList = {"block line",
                                 23,
                                 tavrix::kPlainPairWindow,
                                 2,
                                 PlainBlockLineText,
                                 SlashOrAlphabetByte,
                                 ReadOneOfBatch<tavrix::ReadPlainBlockLines>,
                                 tavrix::ReadPlainBlockLines,
                                 "block line batch"};
const ListKind kRangeList = {"range",
                             29,
                             tavrix::kPlainPairWindow,
                             2,
                             PlainRangeText,
                             SlashOrAlphabetByte,
                             ReadOneOfBatch<tavrix::ReadPlainRanges>,
                             tavrix::ReadPlainRanges,
                             "range batch"};

std::string CheckBlockLineBatches(std::uint64_t task, const Window& window) {
  return CheckListBatches(kBlockLineList, task, window);
}

std::string CheckRangeBatches(std::uint64_t task, const Window& window) {
  return CheckListBatches(kRangeList, task, window);
}

// The dotted lines' writers and the range lines' writer on random values, each line against the
// single writers: PutDottedAddress (and nothing for 0), PutRangeBlocks.
std::string CheckDottedAndRangeLines(std::uint64_t task, const Window&) {
  std::mt19937_64 random(task * 0x9FB21C651E98DF25ull + 11);
  constexpr std::size_t kLines = 64;
  std::uint32_t values[2 * kLines];
  static thread_local char written[kLines * (tavrix::kLongestRangeBlocks + 2)];
  for (int batch = 0; batch < 1024; ++batch) {
    for (std::size_t i = 0; i < kLines; ++i) {
      values[2 * i] = static_cast<std::uint32_t>(random() >> (32 + random() % 32));
      if (random() % 2 == 0) values[2 * i] = ~values[2 * i];
      const std::uint64_t last = values[2 * i] + (random() >> (random() % 64));
      values[2 * i + 1] = static_cast<std::uint32_t>(std::min<std::uint64_t>(last, 0xFFFFFFFF));
    }
    const char* const line_end = batch % 2 == 0 ? "\n" : "\r\n";
    struct Writer {
      const char* name;
      char* (*write)(const std::uint32_t*, std::size_t, std::string_view, char*);
      std::size_t values;
    };
    const Writer writers[] = {{"PutAddressDottedLines", tavrix::PutAddressDottedLines, 1},
                              {"PutDottedPairLines", tavrix::PutDottedPairLines, 2},
                              {"PutRangeBlockLines", tavrix::PutRangeBlockLines, 2}};
    for (const Writer& writer : writers) {
      // The address writer on every value, the first of each pair and the last alike.
      const std::size_t count = writer.values == 1 ? 2 * kLines : kLines;
      const char* const written_end = writer.write(values, count, line_end, written);
      std::string expected;
      for (std::size_t i = 0; i < count; ++i) {
        char one[tavrix::kLongestRangeBlocks];
        if (writer.write == tavrix::PutRangeBlockLines) {
          expected.append(one, tavrix::PutRangeBlocks({values[2 * i], values[2 * i + 1]}, one));
        } else {
          for (std::size_t k = 0; k < writer.values; ++k) {
            const std::uint32_t value = values[writer.values * i + k];
            if (k > 0) expected += ' ';
            if (value != 0 || writer.values == 2) {
              expected.append(one, static_cast<std::size_t>(tavrix::PutDottedAddress(value, one)));
            }
          }
        }
        expected += line_end;
      }
      if (std::string_view(written, static_cast<std::size_t>(written_end - written)) != expected) {
        return std::string(" a batch of task ") + std::to_string(task) + ": " + writer.name +
               " writes other lines than the single writer's";
      }
    }
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = std::thread::hardware_concurrency();
  if (argc == 3 && std::strcmp(argv[1], "--threads") == 0) {
    threads = static_cast<unsigned>(std::atoi(argv[2]));
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: %s [--threads N]\n", argv[0]);
    return 2;
  }
  if (threads == 0) threads = 1;
  std::printf("plain_quad_proof: %u threads; the SSSE3 reader %s\n", threads,
              tavrix::PlainQuadSsse3Available() ? "is checked too" : "is absent on this processor");
  std::fflush(stdout);
  ReportFaults();
  const std::uint64_t all = std::uint64_t{1} << 32;
  bool agree =
      RunStage("the batches' hand-offs at every place of the read's end", HandOffTasks(), threads,
               CheckHandOffs) &&
      RunStage("all 2^32 quads, LF and a sample in CR LF", all / kQuadsPerTask, threads,
               CheckQuads) &&
      RunStage("every 1-3 digit field string in each place", 4 * kFieldStrings.size(), threads,
               CheckFieldStrings) &&
      RunStage("134,217,728 near misses", 128, threads, CheckNearMisses) &&
      RunStage("batches over 4,096 lists of 64 KiB", 4096, threads, CheckBatches) &&
      RunStage("the number writer on all 2^32 values", all / kNumbersPerTask, threads,
               CheckNumbers) &&
      RunStage("all 2^32 numbers, LF and a sample in CR LF; their dotted lines",
               all / kQuadsPerTask, threads, CheckAllNumbers) &&
      RunStage("134,217,728 number near misses", 128, threads, CheckNumberMisses) &&
      RunStage("67,108,864 blocks and near misses", 64, threads, CheckBlocks) &&
      RunStage("number batches over 4,096 lists of 64 KiB", 4096, threads, CheckNumberBatches) &&
      RunStage("block batches over 4,096 lists of 64 KiB", 4096, threads, CheckBlockBatches) &&
      RunStage("the block lines' writer on 16,777,216 pairs", 64, threads, CheckPairLines) &&
      RunStage("every one of the 2^32 masks", all / kNumbersPerTask, threads, CheckMasks) &&
      RunStage("33,554,432 masked blocks and near misses", 32, threads, CheckMaskedBlocks) &&
      RunStage("33,554,432 ranges and near misses", 32, threads, CheckRanges) &&
      RunStage("block line batches (prefixes and masks) over 2,048 lists", 2048, threads,
               CheckBlockLineBatches) &&
      RunStage("range batches over 2,048 lists of 64 KiB", 2048, threads, CheckRangeBatches) &&
      RunStage("the dotted and range lines' writers on 16,777,216 values", 128, threads,
               CheckDottedAndRangeLines);
  return agree ? 0 : 1;
}
