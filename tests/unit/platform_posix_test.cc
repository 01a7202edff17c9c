// The POSIX layer's own pieces that the tool's runs cannot reach one by one: the rebuilt command
// line, the glyph table, version records in crafted ELF files, and the error codes of failed
// writes.
#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform_posix/command_line.h"
#include "platform_posix/glyphs.h"
#include "platform_posix/terminal.h"

namespace tavrix {

namespace {

TEST(PosixCommandLine, NameAndArgumentsComeBackInTheWindowsForm) {
  struct Case {
    std::vector<const char*> argv;
    const char* line;
  };
  const Case cases[] = {
      {{"tavrix", "1.2.3.4"}, "tavrix 1.2.3.4"},
      {{"./tavrix"}, "./tavrix"},
      {{"/opt/my tools/tavrix", "a b", "", "x"}, "\"/opt/my tools/tavrix\" \"a b\" \"\" x"},
      {{"", "x"}, "\"\" x"},
      // A name that a blank, a tab or a quote would cut short is quoted, its quotes dropped.
      {{"a\tb", "\tq"}, "\"a\tb\" \tq"},
      {{"ta\"vrix", "1"}, "tavrix 1"},
      {{"t", "ab\"c", " "}, "t ab\"c \" \""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(posix::CommandLineOf(static_cast<int>(c.argv.size()), c.argv.data()), c.line);
  }
}

// main hands its arguments over; until then the line is empty, as for a process without any.
TEST(PosixCommandLine, GetCommandLineGivesTheLineOfTheArgumentsHandedOver) {
  EXPECT_STREQ(os::GetCommandLineA(), "");
  const char* const argv[] = {"/usr/bin/tavrix", "/b", "a b", "1.2.3.4"};
  posix::UseArguments(4, argv);
  EXPECT_STREQ(os::GetCommandLineA(), "/usr/bin/tavrix /b \"a b\" 1.2.3.4");
}

TEST(PosixGlyphs, EveryByteIsOnePrintableCharacter) {
  EXPECT_EQ(posix::Cp437Glyph(0), " ");
  EXPECT_EQ(posix::Cp437Glyph('A'), "A");
  EXPECT_EQ(posix::Cp437Glyph(0x01), "\u263A");
  EXPECT_EQ(posix::Cp437Glyph('\n'), "\u25D9");
  EXPECT_EQ(posix::Cp437Glyph(0x1B), "\u2190");
  EXPECT_EQ(posix::Cp437Glyph(0x7F), "\u2302");
  EXPECT_EQ(posix::Cp437Glyph(0x80), "\u00C7");
  EXPECT_EQ(posix::Cp437Glyph(0xB0), "\u2591");
  EXPECT_EQ(posix::Cp437Glyph(0xFF), "\u00A0");
  for (int byte = 0; byte < 256; ++byte) {
    Text glyph = posix::Cp437Glyph(static_cast<unsigned char>(byte));
    ASSERT_FALSE(glyph.empty());
    // One code point, never a C0 or C1 control and never DEL: nothing a terminal acts on.
    auto lead = static_cast<unsigned char>(glyph[0]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xE0 ? 3 : 2;
    ASSERT_EQ(glyph.size(), length) << byte;
    if (length == 1) {
      EXPECT_TRUE(lead >= 0x20 && lead != 0x7F) << byte;
    }
    if (length == 2) {
      EXPECT_GE(lead, 0xC2) << byte;
    }
    if (length == 2 && lead == 0xC2) {
      EXPECT_GE(static_cast<unsigned char>(glyph[1]), 0xA0) << byte;
    }
  }
}

// A small ELF file: an optional record section, then the section names, then the section
// headers (null, the record if any, the names).
struct ElfFile {
  bool wide = true;
  const char* section_name = ".tavrix_version";
  std::uint32_t section_type = SHT_PROGBITS;
  std::vector<unsigned char> contents;
};

void Put(std::vector<unsigned char>& bytes, std::size_t at, std::uint64_t value, int size) {
  if (bytes.size() < at + size) bytes.resize(at + size);
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::vector<unsigned char> Record(DWORD ms, DWORD ls) {
  VS_FIXEDFILEINFO info = {};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = ms;
  info.dwFileVersionLS = ls;
  auto* bytes = reinterpret_cast<const unsigned char*>(&info);
  return std::vector<unsigned char>(bytes, bytes + sizeof info);
}

std::vector<unsigned char> Build(const ElfFile& elf) {
  const bool w = elf.wide;
  const std::size_t header = w ? 64 : 52, entry = w ? 64 : 40;
  std::vector<unsigned char> bytes(header, 0);
  std::memcpy(bytes.data(), ELFMAG, SELFMAG);
  bytes[EI_CLASS] = w ? ELFCLASS64 : ELFCLASS32;
  bytes[EI_DATA] = ELFDATA2LSB;
  bytes[EI_VERSION] = EV_CURRENT;

  const std::size_t data_at = bytes.size();
  bytes.insert(bytes.end(), elf.contents.begin(), elf.contents.end());
  const std::size_t names_at = bytes.size();
  std::string names = std::string("\0", 1) + elf.section_name + '\0' + ".shstrtab" + '\0';
  bytes.insert(bytes.end(), names.begin(), names.end());
  const std::size_t table = bytes.size();

  struct Header {
    std::uint32_t name, type;
    std::uint64_t offset, size;
  };
  std::uint32_t names_name = static_cast<std::uint32_t>(2 + std::strlen(elf.section_name));
  const Header headers[] = {{0, SHT_NULL, 0, 0},
                            {1, elf.section_type, data_at, elf.contents.size()},
                            {names_name, SHT_STRTAB, names_at, names.size()}};
  for (std::size_t i = 0; i < 3; ++i) {
    std::size_t at = table + i * entry;
    Put(bytes, at, headers[i].name, 4);
    Put(bytes, at + 4, headers[i].type, 4);
    Put(bytes, at + (w ? 24 : 16), headers[i].offset, w ? 8 : 4);
    Put(bytes, at + (w ? 32 : 20), headers[i].size, w ? 8 : 4);
    Put(bytes, at + entry - 1, 0, 1);
  }
  Put(bytes, w ? 0x28 : 0x20, table, w ? 8 : 4);
  Put(bytes, w ? 0x3A : 0x2E, entry, 2);
  Put(bytes, w ? 0x3C : 0x30, 3, 2);
  Put(bytes, w ? 0x3E : 0x32, 2, 2);
  return bytes;
}

class PosixVersionRecord : public ::testing::Test {
 protected:
  std::string path = ::testing::TempDir() + "tavrix-elf-" + std::to_string(getpid());

  void TearDown() override { std::remove(path.c_str()); }

  void Write(const std::vector<unsigned char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // The file version read as the banner reads it, or 0 when the file has no record.
  std::uint64_t Version() {
    DWORD handle = 1;
    DWORD size = os::GetFileVersionInfoSizeA(path.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return 0;
    std::vector<char> block(size);
    if (!os::GetFileVersionInfoA(path.c_str(), handle, size, block.data())) return 0;
    LPVOID fixed = nullptr;
    UINT length = 52;
    if (!os::VerQueryValueA(block.data(), "\\", &fixed, &length)) return 0;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, fixed, sizeof info);
    return std::uint64_t{info.dwFileVersionMS} << 32 | info.dwFileVersionLS;
  }
};

TEST_F(PosixVersionRecord, FoundInSixtyFourAndThirtyTwoBitFiles) {
  for (bool wide : {true, false}) {
    ElfFile elf;
    elf.wide = wide;
    elf.contents = Record(0x00010000, 0x00010002);
    Write(Build(elf));
    EXPECT_EQ(Version(), 0x0001000000010002u) << wide;
  }
}

TEST_F(PosixVersionRecord, FilesWithoutAGoodRecordHaveNone) {
  ElfFile good;
  good.contents = Record(0x00010000, 0x00010002);
  const std::vector<unsigned char> file = Build(good);

  std::vector<std::vector<unsigned char>> bad;
  bad.push_back({});                                                        // empty
  bad.push_back(std::vector<unsigned char>(file.begin(), file.end() - 1));  // cut short
  bad.push_back(std::vector<unsigned char>(file.begin(), file.begin() + 40));
  auto broken = [&](std::size_t at, std::uint64_t value, int size) {
    std::vector<unsigned char> copy = file;
    Put(copy, at, value, size);
    bad.push_back(copy);
  };
  broken(0, 'M', 1);                // not ELF
  broken(EI_DATA, ELFDATA2MSB, 1);  // big-endian
  broken(0x28, file.size(), 8);     // section headers beyond the end
  broken(0x28, ~0ull - 10, 8);      // an offset that overflows
  broken(0x3E, 7, 2);               // no such names section
  broken(0x3A, 8, 2);               // entries too small
  broken(0x3C, 0xFFFF, 2);          // more sections than the file holds
  const std::size_t record_header = file.size() - 2 * 64;
  broken(record_header + 24, file.size() - 10, 8);  // contents beyond the end
  broken(record_header + 32, 20, 8);                // contents too short for a record
  broken(record_header + 0, 1000, 4);               // a name beyond the names
  broken(64, 0x12345678, 4);                        // a wrong signature
  ElfFile other = good;
  other.section_name = ".tavrix_versions";  // a longer name is another section
  bad.push_back(Build(other));
  other = good;
  other.section_type = SHT_NOBITS;
  bad.push_back(Build(other));

  for (std::size_t i = 0; i < bad.size(); ++i) {
    Write(bad[i]);
    EXPECT_EQ(Version(), 0u) << "case " << i;
  }
  EXPECT_EQ(os::GetFileVersionInfoSizeA("/nonexistent/tavrix", nullptr), 0u);
  EXPECT_EQ(os::GetFileVersionInfoSizeA("/", nullptr), 0u);
  // This test program carries no record of its own.
  WCHAR self[4096] = {};
  ASSERT_GT(os::GetModuleFileNameW(nullptr, self, 4096), 0u);
  EXPECT_EQ(os::GetFileVersionInfoSizeW(self, nullptr), 0u);
  // A wide name with a character beyond one byte names no file.
  const WCHAR beyond[] = {'/', 0x416, 0};
  EXPECT_EQ(os::GetFileVersionInfoSizeW(beyond, nullptr), 0u);
}

TEST_F(PosixVersionRecord, WideNamesHoldTheBytesOfThePath) {
  ElfFile elf;
  elf.contents = Record(0x00010000, 0x00010002);
  Write(Build(elf));
  std::vector<WCHAR> wide(path.begin(), path.end());
  wide.push_back(0);
  DWORD handle = 1;
  DWORD size = os::GetFileVersionInfoSizeW(wide.data(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(os::GetFileVersionInfoW(wide.data(), handle, size, block.data()));
  LPVOID fixed = nullptr;
  UINT length = 52;
  ASSERT_TRUE(os::VerQueryValueA(block.data(), "\\", &fixed, &length));
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, fixed, sizeof info);
  EXPECT_EQ(info.dwFileVersionLS, 0x00010002u);
}

TEST(PosixModuleFileName, FullPathOrCutLikeWindows) {
  char link[4096];
  ssize_t length = readlink("/proc/self/exe", link, sizeof link);
  ASSERT_GT(length, 4);
  const auto* bytes = reinterpret_cast<const unsigned char*>(link);
  std::u16string expected(bytes, bytes + length);
  WCHAR path[4096] = {};
  EXPECT_EQ(os::GetModuleFileNameW(nullptr, path, 4096), static_cast<DWORD>(length));
  EXPECT_EQ(std::u16string(path), expected);

  WCHAR small[5] = {'x', 'x', 'x', 'x', 'x'};
  EXPECT_EQ(os::GetModuleFileNameW(nullptr, small, 5), 5u);
  EXPECT_EQ(std::u16string(small), expected.substr(0, 4));
}

// The error code that a write on the descriptor leaves.
DWORD WriteError(int fd, std::size_t count = 10) {
  std::vector<char> bytes(count, '7');
  DWORD written = 12345;
  os::SetLastError(0);
  os::WriteFile(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(fd) + 1), bytes.data(),
                static_cast<DWORD>(count), &written, nullptr);
  DWORD error = os::GetLastError();
  EXPECT_LT(written, count);
  return error;
}

TEST(PosixWriteFile, FailuresLeaveTheWindowsCodeOfTheSameMeaning) {
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteError(full), ERROR_DISK_FULL);
  close(full);

  // The tool's main ignores SIGPIPE before anything is written; so does this test.
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, nullptr), 0);
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  close(pipe_ends[0]);
  EXPECT_EQ(WriteError(pipe_ends[1]), ERROR_NO_DATA);
  close(pipe_ends[1]);

  EXPECT_EQ(WriteError(pipe_ends[1]), ERROR_INVALID_HANDLE);  // EBADF is 9 on Linux
}

// A pipe that another program left non-blocking, read slowly: short writes and full pipes are
// waited out, and every byte arrives.
TEST(PosixWriteFile, ANonBlockingPipeIsWaitedOn) {
  int pipe_ends[2];
  ASSERT_EQ(pipe2(pipe_ends, O_NONBLOCK | O_CLOEXEC), 0);
  int capacity = fcntl(pipe_ends[1], F_SETPIPE_SZ, 4096);
  ASSERT_GT(capacity, 0);
  const std::string bytes(static_cast<std::size_t>(capacity) * 5 + 100, '7');
  std::string got;
  std::thread reader([&] {
    char chunk[700];
    while (got.size() < bytes.size()) {
      pollfd ready = {pipe_ends[0], POLLIN, 0};
      if (poll(&ready, 1, 5000) <= 0) return;
      ssize_t count = read(pipe_ends[0], chunk, sizeof chunk);
      if (count > 0) got.append(chunk, static_cast<std::size_t>(count));
      usleep(200);
    }
  });
  DWORD written = 0;
  EXPECT_TRUE(os::WriteFile(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(pipe_ends[1]) + 1),
                            bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  reader.join();
  EXPECT_EQ(written, bytes.size());
  EXPECT_EQ(got, bytes);
  close(pipe_ends[0]);
  close(pipe_ends[1]);
}

// What the master side of a pseudo-terminal has received so far.
std::string Received(int master) {
  std::string bytes;
  char chunk[256];
  for (;;) {
    pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) return bytes;
    ssize_t got = read(master, chunk, sizeof chunk);
    if (got <= 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

// A terminal that is not this process's controlling one (so the run is not in its foreground) gets
// plain lines, with moves forward made of line ends and blanks.
TEST(PosixPlainTerminal, MovesForward) {
  int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave_fd = open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave_fd, 0);
  HANDLE slave = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(slave_fd) + 1);

  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(os::GetConsoleScreenBufferInfo(slave, &info));
  EXPECT_EQ(info.dwSize.X, 32767);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 0);

  auto draw = [&](const char* bytes, SHORT x, SHORT y) {
    CHAR_INFO cells[16];
    SHORT count = static_cast<SHORT>(std::strlen(bytes));
    for (SHORT i = 0; i < count; ++i) cells[i] = {{.AsciiChar = bytes[i]}, 7};
    SMALL_RECT region = {x, y, static_cast<SHORT>(x + count - 1), y};
    return os::WriteConsoleOutputA(slave, cells, {count, 1}, {0, 0}, &region);
  };
  ASSERT_TRUE(draw("ab\n\x1b", 0, 0));
  ASSERT_TRUE(os::SetConsoleCursorPosition(slave, {4, 0}));  // already there: nothing to send
  ASSERT_TRUE(os::SetConsoleCursorPosition(slave, {0, 1}));
  posix::FlushDisplay();
  EXPECT_EQ(Received(master), "ab\u25D9\u2190\r\n");

  ASSERT_TRUE(draw("x", 4, 2));
  ASSERT_TRUE(draw("y", 0, 4));
  EXPECT_EQ(Received(master), "");  // held back until the process writes elsewhere or ends
  posix::FlushDisplay();
  EXPECT_EQ(Received(master), "\r\n    x\r\n\r\ny");

  close(slave_fd);
  close(master);
}

TEST(PosixControlHandler, InterruptsAreIgnoredWhileInstalled) {
  auto disposition = [](int signal) {
    struct sigaction action;
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
  };
  ASSERT_TRUE(os::SetConsoleCtrlHandler(nullptr, TRUE));
  EXPECT_EQ(disposition(SIGINT), SIG_IGN);
  EXPECT_EQ(disposition(SIGQUIT), SIG_IGN);
  EXPECT_EQ(disposition(SIGHUP), SIG_DFL);
  // Removed (the list mode): they are noted, to end the process at the next read or write.
  ASSERT_TRUE(os::SetConsoleCtrlHandler(nullptr, FALSE));
  EXPECT_NE(disposition(SIGINT), SIG_IGN);
  EXPECT_NE(disposition(SIGINT), SIG_DFL);
  EXPECT_EQ(disposition(SIGQUIT), disposition(SIGINT));
  signal(SIGINT, SIG_DFL);
  signal(SIGQUIT, SIG_DFL);
}

}  // namespace

}  // namespace tavrix
