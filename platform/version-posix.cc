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
#include "platform/fd-posix.h"

namespace {

constexpr char kSectionName[] = ".tavrix_version";
constexpr DWORD kRecordSize = sizeof(VS_FIXEDFILEINFO);
constexpr DWORD kErrorInsufficientBuffer = 122;
constexpr DWORD kErrorResourceTypeNotFound = 1813;
// Larger section tables or name tables than this are no executable of ours.
constexpr std::uint64_t kMostTableBytes = 16 << 20;

// Reads exactly count bytes at an offset.
bool ReadAt(int fd, void* buffer, std::size_t count, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    ssize_t got = pread(fd, bytes, count, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    count -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
  return true;
}

// A little-endian field of a header read into memory.
std::uint64_t Field(const unsigned char* header, std::size_t offset, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | header[offset + i];
  return value;
}

#define ELF_FIELD(header, type, member) Field(header, offsetof(type, member), sizeof(type::member))

// One section header's fields that the search needs, for either class.
struct Section {
  std::uint64_t name;
  std::uint64_t type;
  std::uint64_t offset;
  std::uint64_t size;
  std::uint64_t link;
};

// True when [offset, offset + size) lies within a file of file_size bytes.
bool Within(std::uint64_t offset, std::uint64_t size, std::uint64_t file_size) {
  return offset <= file_size && size <= file_size - offset;
}

// The fields of one section header held in memory, of a 64-bit (wide) or 32-bit file.
Section ParseSection(const unsigned char* header, bool wide) {
  if (wide) {
    return {ELF_FIELD(header, Elf64_Shdr, sh_name), ELF_FIELD(header, Elf64_Shdr, sh_type),
            ELF_FIELD(header, Elf64_Shdr, sh_offset), ELF_FIELD(header, Elf64_Shdr, sh_size),
            ELF_FIELD(header, Elf64_Shdr, sh_link)};
  }
  return {ELF_FIELD(header, Elf32_Shdr, sh_name), ELF_FIELD(header, Elf32_Shdr, sh_type),
          ELF_FIELD(header, Elf32_Shdr, sh_offset), ELF_FIELD(header, Elf32_Shdr, sh_size),
          ELF_FIELD(header, Elf32_Shdr, sh_link)};
}

// Reads section header number index of a 64-bit (wide) or 32-bit file.
bool ReadSection(int fd, bool wide, std::uint64_t table, std::uint64_t entry_size,
                 std::uint64_t index, Section* section) {
  unsigned char header[sizeof(Elf64_Shdr)];
  std::size_t size = wide ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
  if (!ReadAt(fd, header, size, table + index * entry_size)) return false;
  *section = ParseSection(header, wide);
  return true;
}

// Finds the record section of an open ELF file (64- or 32-bit, little-endian) and gives where
// its contents start and how long they are; every offset and size is checked against the file.
// The header table and the section names are each read in one go.
bool FindRecordSection(int fd, std::uint64_t* offset, std::uint64_t* size) {
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  const std::uint64_t file_size = static_cast<std::uint64_t>(status.st_size);

  // The identification is the start of the file header; an ELF32 header is the shorter one.
  unsigned char header[sizeof(Elf64_Ehdr)];
  if (!ReadAt(fd, header, sizeof(Elf32_Ehdr), 0)) return false;
  const unsigned char* ident = header;
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB ||
      ident[EI_VERSION] != EV_CURRENT ||
      (ident[EI_CLASS] != ELFCLASS64 && ident[EI_CLASS] != ELFCLASS32)) {
    return false;
  }
  const bool wide = ident[EI_CLASS] == ELFCLASS64;
  if (wide && !ReadAt(fd, header, sizeof(Elf64_Ehdr), 0)) return false;
  std::uint64_t table =
      wide ? ELF_FIELD(header, Elf64_Ehdr, e_shoff) : ELF_FIELD(header, Elf32_Ehdr, e_shoff);
  std::uint64_t entry_size = wide ? ELF_FIELD(header, Elf64_Ehdr, e_shentsize)
                                  : ELF_FIELD(header, Elf32_Ehdr, e_shentsize);
  std::uint64_t count =
      wide ? ELF_FIELD(header, Elf64_Ehdr, e_shnum) : ELF_FIELD(header, Elf32_Ehdr, e_shnum);
  std::uint64_t names_index =
      wide ? ELF_FIELD(header, Elf64_Ehdr, e_shstrndx) : ELF_FIELD(header, Elf32_Ehdr, e_shstrndx);
  if (table == 0 || entry_size < (wide ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr)) ||
      !Within(table, entry_size, file_size)) {
    return false;
  }

  // Very many sections, or a names index beyond 0xFEFF, are kept in section 0.
  if (count == 0 || names_index == SHN_XINDEX) {
    Section first;
    if (!ReadSection(fd, wide, table, entry_size, 0, &first)) return false;
    if (count == 0) count = first.size;
    if (names_index == SHN_XINDEX) names_index = first.link;
  }
  if (count > (file_size - table) / entry_size || names_index >= count ||
      count * entry_size > kMostTableBytes) {
    return false;
  }
  std::vector<unsigned char> headers(count * entry_size);
  if (!ReadAt(fd, headers.data(), headers.size(), table)) return false;

  Section names = ParseSection(&headers[names_index * entry_size], wide);
  if (names.type == SHT_NOBITS || !Within(names.offset, names.size, file_size) ||
      names.size > kMostTableBytes) {
    return false;
  }
  std::vector<char> name_table(names.size);
  if (!ReadAt(fd, name_table.data(), name_table.size(), names.offset)) return false;

  for (std::uint64_t index = 1; index < count; ++index) {
    Section section = ParseSection(&headers[index * entry_size], wide);
    if (section.name >= names.size || names.size - section.name < sizeof kSectionName ||
        std::memcmp(&name_table[section.name], kSectionName, sizeof kSectionName) != 0) {
      continue;
    }
    if (section.type == SHT_NOBITS || !Within(section.offset, section.size, file_size)) {
      return false;
    }
    *offset = section.offset;
    *size = section.size;
    return true;
  }
  return false;
}

// Reads the version record of the named file into a VS_FIXEDFILEINFO; false when the file cannot
// be read, is no ELF file, or carries no record with the right signature.
bool ReadRecord(LPCSTR name, VS_FIXEDFILEINFO* record) {
  if (name == nullptr) return false;
  int fd = posix::OpenAbove2(name, O_RDONLY | O_NONBLOCK);  // a FIFO must not block the lookup
  if (fd < 0) return false;
  std::uint64_t offset = 0, size = 0;
  bool found = FindRecordSection(fd, &offset, &size) && size >= kRecordSize &&
               ReadAt(fd, record, kRecordSize, offset) && record->dwSignature == VS_FFI_SIGNATURE;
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
