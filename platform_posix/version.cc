// Version records on POSIX: an executable carries its VS_FIXEDFILEINFO as the contents of an ELF
// section of its own (".tavrix_version"), found by reading the file's section headers. The
// version block handed to callers is that record alone.
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform_posix/descriptors.h"
#include "platform_posix/elf_section.h"

namespace {

constexpr char kSectionName[] = ".tavrix_version";
constexpr DWORD kRecordSize = sizeof(VS_FIXEDFILEINFO);
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorResourceTypeNotFound = 1813;

// Reads the version record of the named file into a VS_FIXEDFILEINFO; false when the file cannot
// be read, is no ELF file, or carries no record with the right signature.
bool ReadRecord(LPCSTR name, VS_FIXEDFILEINFO* record) {
  if (name == nullptr) return false;
  int fd = posix::OpenAbove2(name, O_RDONLY | O_NONBLOCK);  // a FIFO must not block the lookup
  if (fd < 0) return false;
  std::uint64_t offset = 0, size = 0;
  bool found = posix::FindSection(fd, kSectionName, &offset, &size) && size >= kRecordSize &&
               posix::ReadAt(fd, record, kRecordSize, offset) &&
               record->dwSignature == VS_FFI_SIGNATURE;
  close(fd);
  return found;
}

// A wide file name back to the bytes it holds one to a character; false for a null name or a
// character beyond one byte, which no POSIX file name of ours can hold.
bool NarrowName(LPCWSTR name, std::string* bytes) {
  if (name == nullptr) return false;
  for (; *name != 0; ++name) {
    if (*name > 0xFF) return false;
    bytes->push_back(static_cast<char>(*name));
  }
  return true;
}

// The record that GetFileVersionInfoSizeA has just read, kept for the GetFileVersionInfoA call
// that follows it, so that one lookup reads the file once.
struct KeptRecord {
  bool kept;
  std::string name;
  VS_FIXEDFILEINFO record;
};

KeptRecord kept_record = {};

// Hands over the kept record if it is the named file's; either way nothing stays kept.
bool TakeKeptRecord(LPCSTR name, VS_FIXEDFILEINFO* record) {
  bool match = kept_record.kept && name != nullptr && kept_record.name == name;
  if (match) *record = kept_record.record;
  kept_record.kept = false;
  return match;
}

}  // namespace

namespace os {

// The path's bytes come back one to a wide character, as the W names below take them.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (module != nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  char path[4096];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (size == 0) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  // As Windows does: a path that does not fit is cut to size - 1 characters and the NUL, and the
  // result is the buffer's size.
  DWORD copied = std::min<DWORD>(static_cast<DWORD>(length), size - 1);
  for (DWORD i = 0; i < copied; ++i) buffer[i] = static_cast<unsigned char>(path[i]);
  buffer[copied] = 0;
  if (copied < static_cast<DWORD>(length)) {
    SetLastError(kErrorInsufficientBuffer);
    return size;
  }
  return copied;
}

DWORD GetFileVersionInfoSizeW(LPCWSTR name, DWORD* handle) {
  std::string bytes;
  if (!NarrowName(name, &bytes)) {
    if (handle != nullptr) *handle = 0;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  return GetFileVersionInfoSizeA(bytes.c_str(), handle);
}

BOOL GetFileVersionInfoW(LPCWSTR name, DWORD handle, DWORD size, LPVOID data) {
  std::string bytes;
  if (!NarrowName(name, &bytes)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  return GetFileVersionInfoA(bytes.c_str(), handle, size, data);
}

DWORD GetFileVersionInfoSizeA(LPCSTR name, DWORD* handle) {
  if (handle != nullptr) *handle = 0;
  VS_FIXEDFILEINFO record;
  kept_record.kept = false;
  if (!ReadRecord(name, &record)) {
    SetLastError(kErrorResourceTypeNotFound);
    return 0;
  }
  kept_record.name = name;
  kept_record.record = record;
  kept_record.kept = true;
  return kRecordSize;
}

BOOL GetFileVersionInfoA(LPCSTR name, DWORD, DWORD size, LPVOID data) {
  VS_FIXEDFILEINFO record;
  if (data == nullptr || size < kRecordSize) {
    SetLastError(kErrorInsufficientBuffer);
    return FALSE;
  }
  if (!TakeKeptRecord(name, &record) && !ReadRecord(name, &record)) {
    SetLastError(kErrorResourceTypeNotFound);
    return FALSE;
  }
  std::memcpy(data, &record, kRecordSize);
  return TRUE;
}

// The root block "\" is the record itself, at the start of the block.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length) {
  DWORD signature = 0;
  if (block != nullptr) std::memcpy(&signature, block, sizeof signature);
  if (block == nullptr || sub_block == nullptr || std::strcmp(sub_block, "\\") != 0 ||
      signature != VS_FFI_SIGNATURE || buffer == nullptr) {
    return FALSE;
  }
  *buffer = const_cast<LPVOID>(block);
  if (length != nullptr) *length = kRecordSize;
  return TRUE;
}

}  // namespace os
