// A section of an ELF file found by its name, by reading the file's section headers: how the
// POSIX layer finds the version record that an executable carries.
#pragma once

#include <cstdint>

namespace posix {

// Finds the named section of an open ELF file (64- or 32-bit, little-endian) and gives where its
// contents start and how long they are; false when the file is no such ELF file, has no section
// of that name, or its tables do not fit the file. Every offset and size is checked against the
// file, and the header table and the section names are each read in one go.
bool FindSection(int fd, const char* name, std::uint64_t* offset, std::uint64_t* size);

}  // namespace posix
