#include "console/command_line.h"

#include "console/host_state.h"
#include "platform/platform.h"

namespace tavrix {

namespace {

constexpr unsigned char kBlank = 32;
constexpr unsigned char kQuote = 34;

unsigned char At(const char* p) { return static_cast<unsigned char>(*p); }

const char* SkipBlanks(const char* p) {
  while (At(p) == kBlank) ++p;
  return p;
}

// Where CommandArgument's last scan of the tail stopped: right after its counted-th argument.
// A later call for an argument beyond that one goes on from there instead of the tail's start;
// a cache of the scan's work that changes no result.
struct ArgumentScan {
  const char* tail;      // the tail that the scan ran over; nullptr when there was none
  std::int32_t counted;  // arguments counted up to resume
  const char* resume;    // where the scan goes on
};

ArgumentScan argument_scan = {};

}  // namespace

void FindCommandTail() {
  const char* p = os::GetCommandLineA();
  if (At(p) == kQuote) {
    // A quoted name runs to the next quote; with none, the line ends inside the name.
    ++p;
    while (At(p) != 0 && At(p) != kQuote) ++p;
    if (At(p) == kQuote) ++p;
    p = SkipBlanks(p);
  } else if (At(p) == kBlank) {
    p = SkipBlanks(p);
  } else if (At(p) != 0) {
    // The first byte belongs to the name whatever it is; the name ends at a byte of 32 or less.
    ++p;
    while (At(p) > kBlank) ++p;
    p = SkipBlanks(p);
  }
  UseCommandTail(p);
}

void UseCommandTail(const char* tail) {
  host_state.command_tail = tail;
  argument_scan = {};
}

Text CommandArgument(std::int32_t n) {
  const char* p = host_state.command_tail;
  if (p == nullptr || n < 0) return Text();
  if (n == 0) return Text(p);

  // A loop over the arguments asks for each in turn: going on from the last one found keeps it
  // linear in the tail's length. An earlier argument is found by scanning from the start again.
  ArgumentScan& scan = argument_scan;
  std::int32_t counted = 0;
  if (scan.tail == p && scan.counted < n) {
    counted = scan.counted;
    p = scan.resume;
  }
  for (;;) {
    p = SkipBlanks(p);
    if (At(p) == 0) {
      scan = {host_state.command_tail, counted, p};
      return Text();
    }
    const char* start;
    const char* end;
    if (At(p) == kQuote) {
      start = ++p;
      while (At(p) != 0 && At(p) != kQuote) ++p;
      end = p;
      if (At(p) == kQuote) ++p;
      if (end == start) continue;  // two quotes in a row: no argument
    } else {
      start = p;
      while (At(p) != 0 && At(p) != kBlank) ++p;
      end = p;
    }
    if (++counted == n) {
      scan = {host_state.command_tail, counted, p};
      return Text(start, end);
    }
  }
}

Text CommandTail() { return CommandArgument(0); }

}  // namespace tavrix
