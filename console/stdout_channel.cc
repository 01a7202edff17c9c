#include "console/stdout_channel.h"

#include "console/fatal_failure.h"
#include "console/host_state.h"
#include "console/quiet_call.h"
#include "platform/platform.h"

namespace tavrix {

namespace {

bool lost = false;

// The last-error values after which the process must not go on.
bool IsFatal(DWORD error) {
  return error == ERROR_ARENA_TRASHED || error == ERROR_INVALID_BLOCK ||
         error == ERROR_BAD_ENVIRONMENT;
}

// One WriteFile of the bytes on the output handle, with no error box; a failed or short write
// is only remembered, except for the fatal last-error values; false for it.
bool WriteBytes(const char* bytes, DWORD count) {
  DWORD written = 0;
  DWORD error = CallQuietly(
      [&] { os::WriteFile(host_state.output_handle, bytes, count, &written, nullptr); });
  if (error == 0 && written >= count) return true;
  if (IsFatal(error)) FatalFailure();
  lost = true;
  return false;
}

}  // namespace

void StdoutText(const Text& text) {
  if (text.empty()) return;
  WriteBytes(text.data(), static_cast<DWORD>(text.size()));
}

bool StdoutBlock(const char* bytes, std::size_t count) {
  return count == 0 || WriteBytes(bytes, static_cast<DWORD>(count));
}

void StdoutLine(const Text& text) {
  StdoutText(text);
  WriteBytes(kLineEnd, sizeof kLineEnd - 1);
}

bool StdoutLost() { return lost; }

void ResetStdoutLost() { lost = false; }

}  // namespace tavrix
