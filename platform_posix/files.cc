// The POSIX provider of what a handle is, a file's size and its read place: fstat and lseek on
// the descriptor behind the handle.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform_posix/descriptors.h"

namespace os {

// A regular file is a disk file, a terminal or other device a character one, a pipe or socket a
// pipe.
DWORD GetFileType(HANDLE handle) {
  struct stat facts;
  const int fd = posix::FdOf(handle);
  if (fd < 0 || fstat(fd, &facts) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FILE_TYPE_UNKNOWN;
  }
  SetLastError(ERROR_SUCCESS);
  if (S_ISREG(facts.st_mode)) return FILE_TYPE_DISK;
  if (S_ISFIFO(facts.st_mode) || S_ISSOCK(facts.st_mode)) return FILE_TYPE_PIPE;
  if (S_ISCHR(facts.st_mode)) return FILE_TYPE_CHAR;
  return FILE_TYPE_UNKNOWN;
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  struct stat facts;
  const int fd = posix::FdOf(handle);
  if (fd < 0 || fstat(fd, &facts) != 0 || !S_ISREG(facts.st_mode)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  size->QuadPart = facts.st_size;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* place, DWORD method) {
  const int fd = posix::FdOf(handle);
  const off_t moved =
      fd < 0 ? -1 : lseek(fd, distance.QuadPart, method == FILE_BEGIN ? SEEK_SET : SEEK_CUR);
  if (moved < 0) {
    SetLastError(errno == ESPIPE ? ERROR_INVALID_FUNCTION : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (place != nullptr) place->QuadPart = moved;
  return TRUE;
}

}  // namespace os
