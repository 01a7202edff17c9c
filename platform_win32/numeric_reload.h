// Passes a system call's result through after the numeric mode is back in force: every Win32
// provider operation ends so, since a system library may have changed the x87 control word.
#pragma once

#include "base/numeric_mode.h"

template <typename Result>
Result Reload(Result result) {
  tavrix::LoadNumericMode();
  return result;
}
