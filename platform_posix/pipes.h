// The POSIX layer's pipes: a pipe that takes large writes is enlarged once.
#pragma once

#include <cstddef>

namespace posix {

// Before a write of `count` bytes: a write of a list's block (32 KiB and more) to a pipe enlarges
// the pipe once to 1 MiB (as far as the system allows), so that the writer and its reader take
// turns a sixteenth as often.
void EnlargePipeFor(int fd, std::size_t count);

}  // namespace posix
