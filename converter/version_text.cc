/*
 * Looks up a file's numeric version through the Windows version API and formats it as four dotted
 * numbers. An empty name is first resolved to the running executable's path, and a failed version
 * query gives an empty Text.
 */
#include "converter/version_text.h"

#include <cstring>

#include "host/decimal_text.h"
#include "platform/platform.h"

Text GetOwnVersionText(const Text& file_name) {
  if (!file_name.empty()) return GetFileVersionText(file_name);
  char path[MAX_PATH + 1] = {};
  os::GetModuleFileNameA(nullptr, path, MAX_PATH);
  return GetFileVersionText(Text(path, strnlen(path, MAX_PATH)));
}

Text GetFileVersionText(const Text& file_name) {
  DWORD handle = 0;
  DWORD size = os::GetFileVersionInfoSizeA(file_name.c_str(), &handle);
  if (size == 0) return Text();

  Text record(size, ' ');
  if (!os::GetFileVersionInfoA(file_name.c_str(), handle, size, record.data())) return Text();

  // VerQueryValueA points fixed into record's own bytes, so record must stay alive and unchanged
  // until the copy below.
  LPVOID fixed = nullptr;
  UINT length = 52;
  if (!os::VerQueryValueA(record.data(), "\\", &fixed, &length) || fixed == nullptr) return Text();

  // The fixed part may sit anywhere in the record: copy it out rather than assume alignment.
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, fixed, sizeof info);
  // Each DWORD holds two 16-bit parts, high half first: 0x00020005 and 0x0001000A give 2.5.1.10.
  return DecimalText(info.dwFileVersionMS >> 16) + "." +
         DecimalText(info.dwFileVersionMS & 0xFFFF) + "." +
         DecimalText(info.dwFileVersionLS >> 16) + "." + DecimalText(info.dwFileVersionLS & 0xFFFF);
}
