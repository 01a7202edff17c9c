// The monotonic clock that the terminal layer's bounded waits are measured on.
#pragma once

#include <time.h>

namespace posix {

// Now, on the monotonic clock.
inline timespec Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// Whole milliseconds from start to now.
inline long MillisecondsSince(const timespec& start) {
  timespec now = Now();
  return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

}  // namespace posix
