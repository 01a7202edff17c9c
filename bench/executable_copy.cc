/*
 * Makes a folder beside the running program and fills it with new copies of executables, flushed
 * to disk and then offered to the kernel for eviction. A failed check prints errno's text and ends
 * the process.
 */
#include "executable_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "benchmark: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

}  // namespace

std::string CopyFolder(const char* self, const char* name) {
  std::string folder = self;
  std::size_t slash = folder.rfind('/');
  // "out/bench" gives "out/" and the name; a path without a slash gives "./" and the name.
  folder = (slash == std::string::npos ? std::string(".") : folder.substr(0, slash)) + "/" + name;
  if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) Die("cannot make " + folder);
  return folder;
}

std::string CopyAndEvict(const std::string& from, const std::string& folder, const char* name) {
  std::string to = folder + "/" + name;
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) Die("cannot read " + from);
  // Opening an executable that still runs for writing would fail; removing its name first makes a
  // new file.
  unlink(to.c_str());
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (out < 0) Die("cannot write " + to);
  char buffer[1 << 16];
  for (ssize_t got; (got = read(in, buffer, sizeof buffer)) != 0;) {
    if (got < 0) Die("cannot read " + from);
    if (write(out, buffer, static_cast<std::size_t>(got)) != got) Die("cannot write " + to);
  }
  // Must precede the eviction, which leaves unwritten pages in the cache.
  if (fsync(out) != 0) Die("cannot flush " + to);
  posix_fadvise(out, 0, 0, POSIX_FADV_DONTNEED);
  close(out);
  close(in);
  return to;
}
