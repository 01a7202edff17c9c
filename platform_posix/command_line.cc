// GetCommandLineA on POSIX: the line that main's arguments make in the Windows form.
#include "platform_posix/command_line.h"

#include <cstddef>
#include <cstring>

#include "platform/platform.h"

namespace {

tavrix::Text command_line;  // set by UseArguments, kept for the life of the process

bool HoldsBlank(const char* text) { return std::strchr(text, ' ') != nullptr; }

}  // namespace

namespace posix {

tavrix::Text CommandLineOf(int argc, const char* const* argv) {
  // Room for the whole line at once: each argument, a blank and two quotes at most.
  std::size_t room = 2;
  for (int i = 0; i < argc && argv[i] != nullptr; ++i) room += std::strlen(argv[i]) + 3;
  tavrix::Text line;
  line.reserve(room);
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

void UseArguments(int argc, const char* const* argv) { command_line = CommandLineOf(argc, argv); }

}  // namespace posix

namespace os {

// The empty line until main has handed over its arguments.
LPSTR GetCommandLineA() { return command_line.data(); }

}  // namespace os
