#include "platform_posix/pipes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>

namespace posix {

namespace {

constexpr std::size_t kLargeWrite = std::size_t{1} << 15;
constexpr int kPipeSize = 1 << 20;

// Whether each standard descriptor was looked at already.
std::atomic<bool> looked_at[3];

}  // namespace

void EnlargePipeFor(int fd, std::size_t count) {
#ifdef F_SETPIPE_SZ
  if (count < kLargeWrite || fd < 0 || fd > 2 || looked_at[fd].exchange(true)) return;
  struct stat facts;
  if (fstat(fd, &facts) == 0 && S_ISFIFO(facts.st_mode)) fcntl(fd, F_SETPIPE_SZ, kPipeSize);
#else
  (void)fd;
  (void)count;
#endif
}

}  // namespace posix
