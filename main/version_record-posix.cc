// The version record that the executable carries, in a section of its own where
// GetFileVersionInfoA finds it in the file.
#include <tavrix_build_settings.h>

#include "platform/platform.h"

namespace {

constexpr DWORD kVersionMS = TAVRIX_VERSION_MAJOR << 16 | TAVRIX_VERSION_MINOR;
constexpr DWORD kVersionLS = TAVRIX_VERSION_BUILD << 16 | TAVRIX_VERSION_REVISION;

// Nothing refers to it: "retain" keeps the section through the link's garbage collection.
[[maybe_unused]] __attribute__((section(".tavrix_version"), used, retain))
const VS_FIXEDFILEINFO version_record = {
    .dwSignature = VS_FFI_SIGNATURE,
    .dwStrucVersion = VS_FFI_STRUCVERSION,
    .dwFileVersionMS = kVersionMS,
    .dwFileVersionLS = kVersionLS,
    .dwProductVersionMS = kVersionMS,
    .dwProductVersionLS = kVersionLS,
    .dwFileFlagsMask = VS_FFI_FILEFLAGSMASK,
    .dwFileFlags = 0,
    .dwFileOS = VOS__WINDOWS32,
    .dwFileType = VFT_APP,
    .dwFileSubtype = 0,
    .dwFileDateMS = 0,
    .dwFileDateLS = 0,
};

}  // namespace
