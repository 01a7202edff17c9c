// The version record that the executable carries, in a section of its own where
// GetFileVersionInfoA finds it in the file.
#include <tavrix_version.h>

#include "host/platform.h"

namespace {

constexpr DWORD kVersionMS = TAVRIX_VERSION_MAJOR << 16 | TAVRIX_VERSION_MINOR;
constexpr DWORD kVersionLS = TAVRIX_VERSION_BUILD << 16 | TAVRIX_VERSION_REVISION;

[[maybe_unused]] __attribute__((section(".tavrix_version"), used))
const VS_FIXEDFILEINFO version_record = {
    VS_FFI_SIGNATURE,
    VS_FFI_STRUCVERSION,
    kVersionMS,
    kVersionLS,
    kVersionMS,
    kVersionLS,
    0x3F,
    0,
    VOS__WINDOWS32,
    VFT_APP,
    0,
    0,
    0,
};

}  // namespace
