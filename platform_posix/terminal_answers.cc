/*
 * Sorts terminal input into replies and typed keys with a three-state machine. Its progress lives
 * entirely in the caller's AnswerScan, so a sequence may be split across ScanAnswers calls. Bytes
 * are kept first and cut away again once their sequence proves to be a reply; a cursor report
 * stays until TakeLastReport erases it. AnswerBytesWanted reads the same state to size the next
 * read.
 */
#include "platform_posix/terminal_answers.h"

#include <algorithm>

namespace {

constexpr unsigned char kEscape = 0x1B;
// The 8-bit control sequence introducer, ESC [ in one byte.
constexpr unsigned char kCsi = 0x9B;
// A parameter stops growing here: a longer number is no screen position.
constexpr long kLargestParameter = 100000;
// The shortest device attributes: ESC [ ? c.
constexpr std::size_t kShortestAttributes = 4;

// A mode report's value: 1 set, 3 set for good.
bool ModeSet(long value) { return value == 1 || value == 3; }

}  // namespace

namespace posix {

std::size_t ScanAnswers(AnswerScan& scan, const unsigned char* bytes, std::size_t count) {
  using State = AnswerScan::State;
  for (std::size_t i = 0; i < count; ++i) {
    // Checked before the byte is consumed, so the returned count excludes bytes[i].
    if (scan.kept.size() == kMostKeptBytes) {
      scan.full = true;
      return i;
    }
    unsigned char byte = bytes[i];
    unsigned char previous = scan.previous;
    scan.previous = byte;
    scan.kept.push_back(static_cast<char>(byte));
    // An ESC inside an unfinished sequence starts a new one; the abandoned bytes stay kept.
    if (byte == kEscape) {
      scan.state = State::kEscape;
      scan.sequence_start = scan.kept.size() - 1;
    } else if (scan.state == State::kEscape || (byte == kCsi && previous < 0x80)) {
      if (byte == kCsi) scan.sequence_start = scan.kept.size() - 1;
      scan.state = byte == '[' || byte == kCsi ? State::kParameters : State::kIdle;
      scan.private_marker = false;
      scan.intermediate = false;
      scan.separators = 0;
      scan.numbers[0] = scan.numbers[1] = 0;
    } else if (scan.state != State::kParameters) {
      continue;
    } else if (byte == '?' && scan.separators == 0 && scan.numbers[0] == 0) {
      scan.private_marker = true;
    } else if (byte >= '0' && byte <= '9' && !scan.intermediate) {
      if (scan.separators < 2) {
        long& number = scan.numbers[scan.separators];
        // Capping after each digit keeps the sum at most 1000009, so it cannot overflow a long.
        number = std::min(number * 10 + (byte - '0'), kLargestParameter);
      }
    } else if (byte == ';' && !scan.intermediate) {
      scan.separators = std::min(scan.separators + 1, 2);
    } else if (byte == '$' && !scan.intermediate) {
      scan.intermediate = true;
    } else {
      scan.state = State::kIdle;
      if (byte == 'c' && scan.private_marker && !scan.intermediate) {
        scan.kept.resize(scan.sequence_start);
        scan.attributes_seen = true;
        return i + 1;
      }
      if (byte == 'y' && scan.intermediate && scan.separators == 1) {
        // DECRPM: origin mode is private mode 6, insert mode the ANSI mode 4.
        if (scan.private_marker && scan.numbers[0] == 6) {
          scan.origin_mode = ModeSet(scan.numbers[1]);
        } else if (!scan.private_marker && scan.numbers[0] == 4) {
          scan.insert_mode = ModeSet(scan.numbers[1]);
        } else {
          continue;
        }
        scan.kept.resize(scan.sequence_start);
      } else if (byte == 'R' && !scan.private_marker && !scan.intermediate &&
                 scan.separators == 1 && scan.numbers[0] > 0 && scan.numbers[1] > 0) {
        // ESC [ 5 ; 10 R gives row 4 and column 9; requiring both numbers above 0 keeps these from
        // going negative.
        scan.row = static_cast<int>(scan.numbers[0] - 1);
        scan.column = static_cast<int>(scan.numbers[1] - 1);
        scan.cursor_known = true;
        scan.report_start = scan.sequence_start;
        scan.report_end = scan.kept.size();
      }
    }
  }
  return count;
}

// Idle asks for 4 bytes, after ESC 3, after ESC [ 2, and after ESC [ ? 1. A sequence with a
// nonzero number but no ? cannot become device attributes, so it asks for 4 again.
std::size_t AnswerBytesWanted(const AnswerScan& scan) {
  using State = AnswerScan::State;
  std::size_t wanted = kShortestAttributes;
  if (scan.state == State::kEscape) {
    wanted = kShortestAttributes - 1;
  } else if (scan.state == State::kParameters && !scan.intermediate) {
    if (scan.private_marker) {
      wanted = 1;
    } else if (scan.separators == 0 && scan.numbers[0] == 0) {
      wanted = 2;
    }
  }
  // ScanAnswers stops at the bound, so the subtraction cannot wrap; full kept bytes give 0.
  return std::min(wanted, kMostKeptBytes - scan.kept.size());
}

void TakeLastReport(AnswerScan& scan) {
  if (!scan.cursor_known || scan.report_end > scan.kept.size()) return;
  scan.kept.erase(scan.report_start, scan.report_end - scan.report_start);
  // The empty range makes a second call erase nothing, while row and column stay known.
  scan.report_start = scan.report_end = 0;
}

void DiscardKeys(AnswerScan& scan) {
  std::size_t from =
      scan.state == AnswerScan::State::kIdle ? scan.kept.size() : scan.sequence_start;
  scan.kept.erase(0, from);
  scan.sequence_start = 0;
  // The report's bytes went with the keys, so a later TakeLastReport must find an empty range.
  scan.report_start = scan.report_end = 0;
}

}  // namespace posix
