// The terminal's answers to the queries that the cursor query sends: the mode reports (ESC [ ?
// mode ; value $ y and ESC [ mode ; value $ y) of the terminals that know them, the cursor position
// report (ESC [ row ; column R) and the primary device attributes (ESC [ ? ... c), which every VT
// terminal sends last; each with the 7-bit introducer ESC [ or the 8-bit CSI (0x9b) of a terminal
// in S8C1T mode. A pure scan over the bytes as they come, in reads of any size; every byte that is
// no answer (a key typed during the wait) is kept, in order, to be given back.
#pragma once

#include <cstddef>
#include <string>

namespace posix {

// A bound on the memory that the keys of one wait may take: a terminal flooding the input for
// the whole wait. Far more than a terminal's input queue holds, so that no paste reaches it.
constexpr std::size_t kMostKeptBytes = std::size_t{1} << 20;

// The scan's progress, carried from one read to the next; starts zero-initialised.
struct AnswerScan {
  enum class State : unsigned char { kIdle, kEscape, kParameters };
  State state;
  bool private_marker;  // the sequence began ESC [ ?
  bool intermediate;    // a '$' came after its parameters
  int separators;       // ';' seen in this sequence, at most 2 counted
  long numbers[2];      // its first two parameters, each saturating at 100000
  bool cursor_known;    // a well-formed cursor report has come
  int column;           // the last report's cursor, counted from 0
  int row;
  bool origin_mode;        // a mode report said origin mode (DECOM) is set
  bool insert_mode;        // a mode report said insert mode (IRM) is set
  bool attributes_seen;    // the device attributes have come: the answers are complete
  bool full;               // no room is left to keep another byte: the scan takes no more
  unsigned char previous;  // the byte before this one: a CSI (0x9b) after a byte >= 0x80 is
                           // the middle of a UTF-8 character typed, not an introducer
  // The bytes read that are no answer, in order, with the last cursor report still among them
  // until TakeLastReport removes it; sequence_start is where the sequence being read began.
  std::string kept;
  std::size_t sequence_start;
  std::size_t report_start;  // the last cursor report's bytes within kept
  std::size_t report_end;
};

// Scans bytes of the answers; returns how many it took, all of them unless the device attributes
// ended within them or no room is left to keep them. A mode report and the device attributes are
// answers and are not kept; every other byte is (keys, garbage, 8-bit control sequences, cursor
// reports until the last one is known).
std::size_t ScanAnswers(AnswerScan& scan, const unsigned char* bytes, std::size_t count);

// The most bytes that the next read may take without going past the end of the device
// attributes, which may come at the earliest after that many: whatever follows them is left in
// the kernel's queue.
std::size_t AnswerBytesWanted(const AnswerScan& scan);

// Takes the last cursor report out of the kept bytes: it was the terminal's answer, and the ones
// before it were keys (Shift+F3 sends one).
void TakeLastReport(AnswerScan& scan);

// Forgets the keys kept so far, as the kernel discards a terminal's input on an interrupt or quit
// key; the sequence being read, which may be an answer, stays.
void DiscardKeys(AnswerScan& scan);

}  // namespace posix
