// The batch loop that every plain-line reader shares: lines read one after the other, each by a
// reader of one line, while a whole window of bytes remains before the read's end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrix {

// Reads lines from at on with read_one(line, out), which gives the bytes of the line with its
// line end, or 0 for a line that it does not take, and writes values_per_line values to out;
// goes on while count < most and at least window bytes remain before end. Gives the new count;
// *next is where the next line starts.
template <class ReadOne>
inline std::size_t ReadLineByLine(const char* at, const char* end, std::size_t window,
                                  std::size_t values_per_line, std::uint32_t* values,
                                  std::size_t count, std::size_t most, const char** next,
                                  ReadOne read_one) {
  while (count < most && static_cast<std::size_t>(end - at) >= window) {
    const std::size_t taken = read_one(at, values + values_per_line * count);
    if (taken == 0) break;
    at += taken;
    ++count;
  }
  *next = at;
  return count;
}

}  // namespace tavrix
