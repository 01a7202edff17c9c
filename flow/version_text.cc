#include "flow/version_text.h"

#include <cstring>
#include <vector>

#include "base/decimal_text.h"
#include "platform/platform.h"

namespace tavrix {

namespace {

// The longest path the system hands out, in wide characters, with its NUL.
constexpr DWORD kLongestPath = 32768;

// The size of the fixed part of a version record, which VerQueryValueA is told to expect.
constexpr UINT kFixedInfoSize = sizeof(VS_FIXEDFILEINFO);
static_assert(kFixedInfoSize == 52, "the fixed part of a version record is 13 DWORDs");

// The version text of a version block filled by GetFileVersionInfo, or the empty Text.
Text VersionTextOfBlock(Text& block) {
  LPVOID fixed = nullptr;
  UINT length = kFixedInfoSize;
  if (!os::VerQueryValueA(block.data(), "\\", &fixed, &length) || fixed == nullptr) return Text();

  // The fixed part may sit anywhere in the record: copy it out rather than assume alignment.
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, fixed, sizeof info);
  return DecimalText(info.dwFileVersionMS >> 16) + "." +
         DecimalText(info.dwFileVersionMS & 0xFFFF) + "." +
         DecimalText(info.dwFileVersionLS >> 16) + "." + DecimalText(info.dwFileVersionLS & 0xFFFF);
}

// The version text of a file's record, read with the size and record operations of one form of
// file name (bytes or wide characters), or the empty Text.
template <typename Character>
Text VersionTextOfFile(const Character* name, DWORD (*record_size)(const Character*, DWORD*),
                       BOOL (*read_record)(const Character*, DWORD, DWORD, LPVOID)) {
  DWORD handle = 0;
  DWORD size = record_size(name, &handle);
  if (size == 0) return Text();
  Text block(size, ' ');
  if (!read_record(name, handle, size, block.data())) return Text();
  return VersionTextOfBlock(block);
}

}  // namespace

Text GetOwnVersionText(const Text& file_name) {
  if (!file_name.empty()) return GetFileVersionText(file_name);

  // The running executable's full path in wide characters; a path cut to the buffer's size comes
  // back as the whole buffer, so the buffer doubles until the path fits.
  std::vector<WCHAR> path(MAX_PATH);
  for (;;) {
    DWORD length = os::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return Text();
    if (length < path.size()) break;
    if (path.size() >= kLongestPath) return Text();
    path.resize(path.size() * 2);
  }

  return VersionTextOfFile(path.data(), os::GetFileVersionInfoSizeW, os::GetFileVersionInfoW);
}

Text GetFileVersionText(const Text& file_name) {
  return VersionTextOfFile(file_name.c_str(), os::GetFileVersionInfoSizeA, os::GetFileVersionInfoA);
}

}  // namespace tavrix
