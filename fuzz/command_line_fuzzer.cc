// FindCommandTail and CommandArgument on any NUL-terminated command line. The line sits in a heap
// block of exactly its size, so that AddressSanitizer catches any read past its NUL; this file
// provides the one platform operation that the command line uses. Every argument is checked
// against a reference that scans the tail from its start for each one, asked for in turn and then
// in an order taken from the bytes after the line's NUL.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "base/text.h"
#include "console/command_line.h"
#include "platform/platform.h"
#include "tests/reference/reference_rules.h"

namespace {

char* command_line = nullptr;

[[noreturn]] void Fail(const char* what, const tavrix::Text& line, std::int32_t n) {
  std::fprintf(stderr, "%s (argument %d) for the line of %zu bytes:", what, n, line.size());
  for (unsigned char c : line) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

namespace os {

// The fuzzer's command line, as GetCommandLineA hands it out.
LPSTR GetCommandLineA() { return command_line; }

}  // namespace os

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const tavrix::Text line(bytes, strnlen(bytes, size));
  std::unique_ptr<char[]> block(new char[line.size() + 1]);
  std::memcpy(block.get(), line.c_str(), line.size() + 1);
  command_line = block.get();

  tavrix::FindCommandTail();
  const tavrix::Text tail = tavrix::CommandTail();

  // The tail is what is left of the line once the name and the blanks after it are skipped.
  if (tail.size() > line.size() ||
      line.compare(line.size() - tail.size(), tail.size(), tail) != 0) {
    Fail("the tail is not the end of the line", line, 0);
  }
  if (!tail.empty() && tail[0] == ' ') Fail("the tail begins with a blank", line, 0);
  if (!line.empty() && line[0] != '"' && line[0] != ' ' && tail.size() == line.size()) {
    Fail("an unquoted name was not skipped", line, 0);
  }
  if (tavrix::CommandArgument(0) != tail) Fail("argument 0 is not the tail", line, 0);
  if (!tavrix::CommandArgument(-1).empty()) Fail("argument -1 is not empty", line, -1);
  std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  if (!tavrix::CommandArgument(lowest).empty())
    Fail("a negative argument is not empty", line, lowest);

  // Each argument is a piece of the tail, after the piece of the one before.
  std::size_t from = 0;
  std::int32_t n = 1;
  for (;; ++n) {
    tavrix::Text argument = tavrix::CommandArgument(n);
    if (argument != reference::RescannedArgument(tail, n))
      Fail("an argument differs from the rescan", line, n);
    if (argument.empty()) break;
    if (static_cast<std::size_t>(n) > tail.size()) Fail("more arguments than bytes", line, n);
    std::size_t at = tail.find(argument, from);
    if (at == tavrix::Text::npos) Fail("an argument is not a piece of the tail", line, n);
    from = at + argument.size();
  }
  // The first empty argument ends the list.
  if (!tavrix::CommandArgument(n + 1).empty() || !tavrix::CommandArgument(n + 7).empty()) {
    Fail("an argument follows the first empty one", line, n);
  }

  // Then in any order: each byte after the line's NUL names an argument from -1 to n + 1.
  for (std::size_t i = line.size() + 1; i < size; ++i) {
    std::int32_t k = static_cast<std::int32_t>(data[i] % (n + 3)) - 1;
    if (tavrix::CommandArgument(k) != reference::RescannedArgument(tail, k)) {
      Fail("an argument asked out of turn differs from the rescan", line, k);
    }
  }

  command_line = nullptr;
  return 0;
}
