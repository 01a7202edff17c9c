// The error protocol around the channels' byte reads and writes: no system error box, the last
// error cleared before the call and read after it.
#pragma once

#include "platform/platform.h"

namespace tavrix {

// Runs the platform call with the error mode that shows no box, then puts the caller's mode
// back; gives the last error that the call left (0 for none).
template <typename Call>
DWORD CallQuietly(Call call) {
  UINT previous = os::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  os::SetLastError(0);
  call();
  DWORD error = os::GetLastError();
  os::SetErrorMode(previous);
  return error;
}

}  // namespace tavrix
