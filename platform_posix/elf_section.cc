#include "platform_posix/elf_section.h"

#include <elf.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "platform_posix/descriptors.h"

namespace {

using posix::ReadAt;

// Larger section tables or name tables than this are no executable of ours.
constexpr std::uint64_t kMostTableBytes = 16 << 20;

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

}  // namespace

namespace posix {

bool FindSection(int fd, const char* name, std::uint64_t* offset, std::uint64_t* size) {
  const std::size_t name_size = std::strlen(name) + 1;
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
    if (section.name >= names.size || names.size - section.name < name_size ||
        std::memcmp(&name_table[section.name], name, name_size) != 0) {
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

}  // namespace posix
