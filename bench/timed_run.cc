/*
 * Times a program from just before its spawn until its exit is collected, so process creation
 * counts too; a pipe is drained on a separate thread, letting the caller wait meanwhile.
 */
#include "timed_run.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

pid_t StartInSession(char* const* argv, int input, int output, int error) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The duplicates lose close-on-exec, so descriptors opened with O_CLOEXEC still reach the
  // program.
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, error, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int failed = posix_spawn(&pid, argv[0], &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number, not -1, on failure.
  return failed == 0 ? pid : -1;
}

bool ExitedWithSuccess(pid_t pid) {
  int status = 0;
  // Death by a signal counts as failure.
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double TimedRun(char* const* argv, int input, int output, int error) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = StartInSession(argv, input, output, error);
  // Without the pid check, waitpid(-1) would wait for any child.
  bool succeeded = pid >= 0 && ExitedWithSuccess(pid);
  auto stop = std::chrono::steady_clock::now();
  if (!succeeded) return -1;
  return std::chrono::duration<double>(stop - start).count();
}

std::thread DrainPipe(int read_end, std::string* captured) {
  return std::thread([read_end, captured] {
    static char buffer[1 << 16];
    // Zero means every write end is closed, the caller's own copy included.
    for (ssize_t got; (got = read(read_end, buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (captured != nullptr) captured->append(buffer, static_cast<std::size_t>(got));
    }
  });
}
