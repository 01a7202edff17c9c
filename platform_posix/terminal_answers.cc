#include "platform_posix/terminal_answers.h"

#include <algorithm>

namespace {

constexpr unsigned char kEscape = 0x1B;
// A parameter stops growing here: a longer number is no screen position.
constexpr long kLargestParameter = 100000;

}  // namespace

namespace posix {

std::size_t ScanAnswers(AnswerScan& scan, const unsigned char* bytes, std::size_t count) {
  using State = AnswerScan::State;
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char byte = bytes[i];
    if (byte == kEscape) {
      scan.state = State::kEscape;
    } else if (scan.state == State::kEscape) {
      scan.state = byte == '[' ? State::kParameters : State::kIdle;
      scan.private_marker = false;
      scan.separators = 0;
      scan.numbers[0] = scan.numbers[1] = 0;
    } else if (scan.state != State::kParameters) {
      continue;
    } else if (byte == '?' && scan.separators == 0 && scan.numbers[0] == 0) {
      scan.private_marker = true;
    } else if (byte >= '0' && byte <= '9') {
      if (scan.separators < 2) {
        long& number = scan.numbers[scan.separators];
        number = std::min(number * 10 + (byte - '0'), kLargestParameter);
      }
    } else if (byte == ';') {
      scan.separators = std::min(scan.separators + 1, 2);
    } else if (byte == 'c' && scan.private_marker) {
      scan.state = State::kIdle;
      scan.attributes_seen = true;
      return i + 1;
    } else {
      if (byte == 'R' && !scan.private_marker && scan.separators == 1 && scan.numbers[0] > 0 &&
          scan.numbers[1] > 0) {
        scan.row = static_cast<int>(scan.numbers[0] - 1);
        scan.column = static_cast<int>(scan.numbers[1] - 1);
        scan.cursor_known = true;
      }
      scan.state = State::kIdle;
    }
  }
  return count;
}

}  // namespace posix
