// The tool's directions, its modes: an address to its number, a number to its dotted form, an
// address block to its first and last numbers, a range to the blocks that cover it, a string to
// its readings by the rules of other software (the dialect check). Each is one
// row of the modes' table (mode_table.cc), which the single run, the list and the fuzzer all read;
// a mode is chosen by the mode word that stands where the address would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"

namespace tavrix {

// How a run writes its results: in the mode's own form, or every address in dotted form (/d).
enum class OutputForm { kOwn, kDotted };

// The operand converted and written at out: the count of bytes, 0 when the operand is not valid.
using ConvertStep = std::size_t(std::string_view operand, char* out);

// Reads the mode's plain lines from at on, at most most of them, while the reader's window
// remains before end, into values (values_per_line each); gives their count, *next where the next
// line starts.
using PlainReader = std::size_t(const char* at, const char* end, std::uint32_t* values,
                                std::size_t most, const char** next);

// Writes count plain lines' values as output lines, each with the line end, from out on; gives
// the end of what it wrote.
using PlainWriter = char*(const std::uint32_t* values, std::size_t count, std::string_view line_end,
                          char* out);

// Whether an operand's text still lacks a part that the next argument may give.
using OperandTest = bool(std::string_view operand);

// Whether a converted operand's output asks for status 2 by itself.
using OutputTest = bool(std::string_view output);

// The second part that an operand on the command line may take from the next arguments that are
// no switches, while lacks says it lacks it (a block's mask or prefix, a range's last address):
// each is joined to the operand by joiner, unless it begins with joiner.
struct SecondPart {
  OperandTest& lacks;
  char joiner;
};

// The list's fast path for a mode's common plain lines: the reader, the values that it gives for
// a line, the writers in the mode's own form and in dotted form, and whether a line's first value
// 0 marks it invalid (the writers then give an empty line).
struct PlainLines {
  PlainReader& read;
  std::size_t values_per_line;
  PlainWriter& write;
  PlainWriter& write_dotted;
  bool zero_is_invalid;
};

// All that the single run, the list and the fuzzer know of a mode. The steps and the writers are
// references, so that the compiler holds every row to them.
struct ModeRow {
  // The word's letter after "/" or "-", in upper case; 0 for the address, the mode without a word.
  char letter;
  // The console's message for an operand that is not valid in the mode.
  const char* message;
  // The step in the mode's own output form, and in dotted form.
  ConvertStep& convert;
  ConvertStep& convert_dotted;
  // The most bytes that a step writes for one operand, and that a plain writer fills for one line
  // before its line end.
  std::size_t longest;
  // The operand's second part; nullptr where an operand is one argument.
  const SecondPart* second_part;
  // The list's fast path; nullptr where every line takes the step.
  const PlainLines* plain;
  // Whether an output asks for status 2 without /e (the dialect check's disagreements); nullptr
  // where none does.
  OutputTest* disagrees;
};

// Every mode, the address first.
std::span<const ModeRow> Modes();

// The address's mode, which needs no word.
const ModeRow& AddressMode();

// The mode that a mode word names: its letter after "/" or "-", in either case, the two
// characters alone; the address's mode for any other argument.
const ModeRow& ModeOfWord(const Text& argument);

// The most bytes that any mode's step writes: a dialect line; every row's longest is at most
// this.
inline constexpr std::size_t kLongestConverted = 1192;

// The most values that a plain line gives in any mode.
inline constexpr std::size_t kMostValuesPerLine = 2;

// The operand converted in the mode and written at out, which has room for kLongestConverted;
// gives the count of bytes, 0 when the operand is not valid.
std::size_t PutConverted(const ModeRow& mode, OutputForm form, std::string_view operand, char* out);

// Whether `output`, converted in `mode`, asks for status 2 by itself (the mode's `disagrees`).
bool OutputDisagrees(const ModeRow& mode, std::string_view output);

}  // namespace tavrix
