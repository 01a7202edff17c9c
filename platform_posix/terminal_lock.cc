#include "platform_posix/terminal_lock.h"

#include <fcntl.h>
#include <time.h>

#include <cerrno>

#include "platform_posix/clock.h"

namespace {

// How long a run waits for another run on the same terminal to finish drawing.
constexpr long kTurnWaitMs = 2000;

// The descriptor whose lock this run holds; -1 while it holds none.
int locked_fd = -1;

}  // namespace

namespace posix {

bool TakeTurn(int fd) {
  if (locked_fd >= 0) return true;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  timespec start = Now();
  for (;;) {
    if (fcntl(fd, F_SETLK, &lock) == 0) {
      locked_fd = fd;
      return true;
    }
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return true;
    if (MillisecondsSince(start) >= kTurnWaitMs) return false;
    timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void ReleaseTurn() {
  if (locked_fd < 0) return;
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(locked_fd, F_SETLK, &lock);
  locked_fd = -1;
}

}  // namespace posix
