// What a handle is, a file's size and its read place: the real calls.
#include "platform/platform.h"
#include "platform_win32/numeric_reload.h"

namespace os {

DWORD GetFileType(HANDLE handle) { return Reload(::GetFileType(handle)); }

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  return Reload(::GetFileSizeEx(handle, size));
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* place, DWORD method) {
  return Reload(::SetFilePointerEx(handle, distance, place, method));
}

}  // namespace os
