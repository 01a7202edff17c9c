// The terminal's answers to the two queries that the cursor query sends: the cursor position
// report (ESC [ row ; column R) and the primary device attributes (ESC [ ? ... c), which every VT
// terminal sends in that order. A pure scan over the bytes as they come, in reads of any size.
#pragma once

#include <cstddef>

namespace posix {

// The scan's progress, carried from one read to the next; starts zero-initialised.
struct AnswerScan {
  enum class State : unsigned char { kIdle, kEscape, kParameters };
  State state;
  bool private_marker;  // the sequence began ESC [ ?
  int separators;       // ';' seen in this sequence, at most 2 counted
  long numbers[2];      // its first two parameters, each saturating at 100000
  bool cursor_known;    // a well-formed cursor report has come
  int column;           // the last report's cursor, counted from 0
  int row;
  bool attributes_seen;  // the device attributes have come: the answers are complete
};

// Scans bytes of the answers; returns how many it took, all of them unless the device attributes
// ended within them. Every other byte is passed over (keys typed during the wait, garbage,
// 8-bit control sequences).
std::size_t ScanAnswers(AnswerScan& scan, const unsigned char* bytes, std::size_t count);

}  // namespace posix
