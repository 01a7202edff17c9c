// GetCommandLineA on POSIX: the line is rebuilt once from the arguments that the C runtime hands
// to the functions of .init_array, or read from /proc/self/cmdline where none were handed over.
#include "host/posix-command-line.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/platform.h"
#include "host/posix-fd.h"

namespace {

int captured_argc = 0;
char** captured_argv = nullptr;
char* command_line = nullptr;  // built on first use, kept for the life of the process

// Keeps the arguments that glibc passes to every .init_array function, before main runs.
void CaptureArguments(int argc, char** argv, char**) {
  captured_argc = argc;
  captured_argv = argv;
}

using InitFunction = void (*)(int, char**, char**);
[[maybe_unused]] __attribute__((section(".init_array"), used))
const InitFunction capture_arguments = &CaptureArguments;

// The arguments as /proc/self/cmdline lists them: NUL-separated, each ended by a NUL.
Text ProcCommandLine() {
  Text bytes;
  int fd = posix::OpenAbove2("/proc/self/cmdline", O_RDONLY);
  if (fd < 0) return bytes;
  char chunk[4096];
  for (;;) {
    ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  return bytes;
}

// The line from /proc/self/cmdline, split into its arguments.
Text LineFromProc() {
  Text bytes = ProcCommandLine();
  std::vector<const char*> argv;
  for (std::size_t at = 0; at < bytes.size(); at += std::strlen(&bytes[at]) + 1) {
    argv.push_back(&bytes[at]);
  }
  return posix::CommandLineOf(static_cast<int>(argv.size()), argv.data());
}

bool HoldsBlank(const char* text) { return std::strchr(text, ' ') != nullptr; }

}  // namespace

namespace posix {

Text CommandLineOf(int argc, const char* const* argv) {
  Text line;
  // The name is only skipped by the tail's scan: quote it whenever a byte could end it early, and
  // drop its quotes, which would end it inside a quoted name.
  const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : "";
  bool quote_name = *name == '\0';
  for (const char* at = name; *at != '\0'; ++at) {
    if (static_cast<unsigned char>(*at) <= ' ') quote_name = true;
  }
  if (quote_name) line += '"';
  for (const char* at = name; *at != '\0'; ++at) {
    if (*at != '"') line += *at;
  }
  if (quote_name) line += '"';

  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    bool quote = argv[i][0] == '\0' || HoldsBlank(argv[i]);
    line += ' ';
    if (quote) line += '"';
    line += argv[i];
    if (quote) line += '"';
  }
  return line;
}

}  // namespace posix

namespace os {

LPSTR GetCommandLineA() {
  if (command_line == nullptr) {
    Text line = captured_argv != nullptr ? posix::CommandLineOf(captured_argc, captured_argv)
                                         : LineFromProc();
    command_line = static_cast<char*>(std::malloc(line.size() + 1));
    if (command_line == nullptr) return const_cast<char*>("");
    std::memcpy(command_line, line.c_str(), line.size() + 1);
  }
  return command_line;
}

}  // namespace os
