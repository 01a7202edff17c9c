// The POSIX layer's handles and descriptors: a HANDLE is a file descriptor plus one, so that no
// open descriptor is ever the null handle or INVALID_HANDLE_VALUE.
#pragma once

#include <termios.h>

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace posix {

// The handle that stands for a file descriptor.
inline HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1);
}

// The file descriptor behind a handle; negative for the null handle and INVALID_HANDLE_VALUE.
inline int FdOf(HANDLE handle) {
  std::intptr_t value = reinterpret_cast<std::intptr_t>(handle) - 1;
  return value < 0 || value > INT32_MAX ? -1 : static_cast<int>(value);
}

// Opens a file with close-on-exec on a descriptor above 2, so that a closed standard descriptor
// is never taken over by a file of ours; -1 on failure, with errno set.
int OpenAbove2(const char* path, int flags);

// True when the descriptor is a terminal, with its output flags (c_oflag) if asked; learned once
// for each standard descriptor, since nothing in the run changes what they are.
bool IsTerminal(int fd, tcflag_t* output_flags = nullptr);

// Forgets what was learned about a descriptor that is being closed.
void ForgetFacts(int fd);

// Writes all the bytes of up to two pieces, with one writev when the descriptor takes them
// whole, going on after short writes and waiting on a non-blocking descriptor that is full; false
// (last error ERROR_WRITE_FAULT) when a write fails.
bool WriteAll(int fd, const char* first, std::size_t first_size, const char* second = nullptr,
              std::size_t second_size = 0);

// Reads exactly count bytes at an offset; false at the file's end or on an error.
bool ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset);

}  // namespace posix
