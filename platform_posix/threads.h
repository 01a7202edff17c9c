// The POSIX layer's threads and events, the objects behind their handles.
#pragma once

#include "platform/platform.h"

namespace posix {

// Frees the thread or event behind the handle and gives true; false when it is neither.
bool CloseObject(HANDLE handle);

}  // namespace posix
