/*
 * Wraps open, tcgetattr, writev and pread so that callers see neither interrupted calls nor short
 * transfers. The terminal facts of descriptors 0 to 2 are kept in one unlocked table, which
 * IsTerminal fills on first use and ForgetFacts clears. The transfer functions hold no state
 * between calls.
 */
#include "platform_posix/descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// What is learned once about each standard descriptor.
struct DescriptorFacts {
  bool learned;
  bool terminal;
  tcflag_t output_flags;
};

DescriptorFacts standard_facts[3] = {};

}  // namespace

namespace posix {

int OpenAbove2(const char* path, int flags) {
  int fd;
  do fd = open(path, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0 || fd > 2) return fd;
  // Takes the lowest free descriptor from 3 up; the low one is then closed, with errno saved
  // because close may change it.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  int saved = errno;
  close(fd);
  errno = saved;
  return moved;
}

bool IsTerminal(int fd, tcflag_t* output_flags) {
  if (fd < 0) return false;
  DescriptorFacts fresh = {};
  // A descriptor above 2 gets a blank record, so it is queried on every call.
  DescriptorFacts& facts = fd <= 2 ? standard_facts[fd] : fresh;
  if (!facts.learned) {
    termios modes;
    facts.learned = true;
    facts.terminal = tcgetattr(fd, &modes) == 0;
    facts.output_flags = facts.terminal ? modes.c_oflag : 0;
  }
  if (output_flags != nullptr) *output_flags = facts.output_flags;
  return facts.terminal;
}

// Without this, a reused descriptor number would answer with the old file's facts.
void ForgetFacts(int fd) {
  if (fd >= 0 && fd <= 2) standard_facts[fd] = {};
}

bool WriteAll(int fd, const char* first, std::size_t first_size, const char* second,
              std::size_t second_size) {
  iovec pieces[2] = {{const_cast<char*>(first), first_size},
                     {const_cast<char*>(second), second_size}};
  int index = 0;
  while (index < 2) {
    // Skipping empty pieces keeps a writev of nothing from returning 0, which counts as a failure
    // below.
    if (pieces[index].iov_len == 0) {
      ++index;
      continue;
    }
    ssize_t wrote = writev(fd, pieces + index, 2 - index);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A descriptor left non-blocking by another program: waited on until it takes more.
      pollfd ready = {fd, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (wrote <= 0) {
      os::SetLastError(ERROR_WRITE_FAULT);
      return false;
    }
    // With pieces of 5 and 3 bytes and 6 written, the first is finished and the second keeps 2.
    for (std::size_t done = static_cast<std::size_t>(wrote); done > 0 && index < 2;) {
      std::size_t taken = std::min(done, pieces[index].iov_len);
      pieces[index].iov_base = static_cast<char*>(pieces[index].iov_base) + taken;
      pieces[index].iov_len -= taken;
      done -= taken;
      if (pieces[index].iov_len == 0) ++index;
    }
  }
  return true;
}

bool ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    ssize_t got = pread(fd, bytes, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    // End of file before count bytes fails too, and the buffer may already be partly filled.
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

}  // namespace posix
