#include "platform_posix/terminal_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform_posix/clock.h"
#include "platform_posix/descriptors.h"

namespace {

// How long a run waits for another run on the same terminal to finish drawing.
constexpr long kTurnWaitMs = 2000;
// The pseudo-terminals' device majors (devpts), 136 to 143, 256 minors each.
constexpr unsigned kFirstPtyMajor = 136;
constexpr unsigned kLastPtyMajor = 143;

// The descriptor whose lock this run holds; -1 while it holds none. opened_fd is a descriptor of
// the device that the lock had to open, closed with the lock.
int locked_fd = -1;
dev_t locked_device;
int opened_fd = -1;
// The signals that stop the process which this run blocked while it holds the lock (not those
// that were blocked already).
sigset_t stop_signals_held;

// The terminal device itself behind a descriptor: /dev/tty stands for whichever terminal is the
// process's controlling one, and the kernel names it (TIOCGDEV).
bool RealDevice(int fd, dev_t* device) {
  unsigned encoded = 0;
  if (ioctl(fd, TIOCGDEV, &encoded) != 0) return false;
  *device = makedev((encoded & 0xfff00) >> 8, (encoded & 0xff) | ((encoded >> 12) & 0xfff00));
  return true;
}

// True when the descriptor is open for writing on the device: a write lock needs that.
bool WritableOn(int fd, dev_t device) {
  struct stat status;
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && fstat(fd, &status) == 0 &&
         S_ISCHR(status.st_mode) && status.st_rdev == device;
}

// A descriptor open for writing on the device itself, so that every run locks one file, the
// device's own, whatever path it came by: the descriptor given, a standard one, or the device
// opened by its name (a pseudo-terminal's is known from its number). -1 where none is found.
int DeviceDescriptor(int fd, dev_t device) {
  if (WritableOn(fd, device)) return fd;
  for (int standard = 0; standard <= 2; ++standard) {
    if (WritableOn(standard, device)) return standard;
  }
  unsigned major_number = major(device);
  if (major_number < kFirstPtyMajor || major_number > kLastPtyMajor) return -1;
  char name[32];
  snprintf(name, sizeof name, "/dev/pts/%u", (major_number - kFirstPtyMajor) * 256 + minor(device));
  opened_fd = posix::OpenAbove2(name, O_WRONLY | O_NOCTTY | O_NONBLOCK);
  if (opened_fd >= 0 && !WritableOn(opened_fd, device)) {
    close(opened_fd);
    opened_fd = -1;
  }
  return opened_fd;
}

void CloseOpened() {
  if (opened_fd >= 0) close(opened_fd);
  opened_fd = -1;
}

}  // namespace

namespace posix {

bool TakeTurn(int fd) {
  dev_t device = 0;
  bool known = RealDevice(fd, &device);
  if (locked_fd >= 0 && (!known || device == locked_device)) return true;
  ReleaseTurn();
  int device_fd = known ? DeviceDescriptor(fd, device) : -1;
  // A terminal whose device cannot be reached locks the path it came by.
  if (device_fd < 0) device_fd = fd;
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  timespec start = Now();
  for (;;) {
    if (fcntl(device_fd, F_SETLK, &lock) == 0) break;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) {
      CloseOpened();
      return true;
    }
    if (MillisecondsSince(start) >= kTurnWaitMs) {
      CloseOpened();
      return false;
    }
    timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
  locked_fd = device_fd;
  locked_device = device;
  constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};
  sigset_t stop_signals, before;
  sigemptyset(&stop_signals);
  for (int signal : kStopSignals) sigaddset(&stop_signals, signal);
  sigprocmask(SIG_BLOCK, &stop_signals, &before);
  sigemptyset(&stop_signals_held);
  for (int signal : kStopSignals) {
    if (!sigismember(&before, signal)) sigaddset(&stop_signals_held, signal);
  }
  return true;
}

void ReleaseTurn() {
  if (locked_fd < 0) return;
  struct flock lock = {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  fcntl(locked_fd, F_SETLK, &lock);
  locked_fd = -1;
  CloseOpened();
  sigprocmask(SIG_UNBLOCK, &stop_signals_held, nullptr);
}

}  // namespace posix
