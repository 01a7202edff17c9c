// The list from a regular file on several threads, on the in-memory console: byte for byte what
// the list from a stream gives, for every cut of the file into units; the read place; the
// failures; and the runs that it leaves to the stream.
#include "flow/file_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/host_state.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "flow/address_list.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace tavrix {

namespace {

class FileListTest : public testing::Test {
 protected:
  void SetUp() override { ResetWithRedirectedStreams(); }

  // What the list from a stream writes for the bytes, in one read.
  std::string FromStream(const char* word, const std::string& bytes,
                         OutputForm form = OutputForm::kOwn) {
    SetUp();
    memcon::ScriptInput(memcon::StdInput(), {{bytes}});
    stream_outcome = RunAddressList(ModeOfWord(word), form);
    return memcon::Written(memcon::StdOutput());
  }

  // What the list from the file writes, in units of `unit` bytes; fails the test when it did not
  // run.
  std::string FromFile(const char* word, const std::string& bytes, std::size_t unit,
                       std::uint64_t place = 0, OutputForm form = OutputForm::kOwn) {
    SetUp();
    memcon::SetFileContents(memcon::StdInput(), bytes, place);
    EXPECT_TRUE(RunFileList(ModeOfWord(word), form, &file_outcome, unit));
    EXPECT_EQ(memcon::FilePlace(memcon::StdInput()), bytes.size());
    return memcon::Written(memcon::StdOutput());
  }

  // Whether every line was valid, and whether one disagreed, in the last list from a stream and
  // from a file.
  ListOutcome stream_outcome = {false, false};
  ListOutcome file_outcome = {false, false};
};

struct FileCase {
  const char* what;
  const char* word;  // the mode word, "" for addresses
  std::string bytes;
  OutputForm form = OutputForm::kOwn;
};

const std::string kLong = std::string(kLongestListLine - 7, ' ') + "1.2.3.4";

TEST_F(FileListTest, EveryCutGivesTheStreamsOutput) {
  const FileCase cases[] = {
      {"plain quads, CR LF among them", "",
       "192.168.0.1\n1.2.3.4\r\n10.0.0.1\n255.255.255.255\r\n0.0.0.0\n9.9.9.9\n"},
      {"lenient lines take the exact step", "",
       "&HC0.&HA8.0.1\n 1 . 2 . 3 . 4 \n25e-1.0.0.0\n1e2.0.0.1\n0x7f.1\n1..2.3\n"},
      {"empty lines, a CR elsewhere, NUL", "",
       std::string("\n\n\r1.2.3.4\n1.2.3.4\r\r\n\0\n1.2\0.3.4\n", 30)},
      {"a last line without LF", "", "1.2.3.4\n5.6.7.8\n10.0.0.1"},
      {"a last line that is a CR", "", "1.2.3.4\n\r"},
      {"lines at and past the limit", "",
       kLong + "\n5.6.7.8\n" + kLong + "\r\n " + kLong + "\n9.9.9.9\n " + kLong},
      {"numbers", "/r", "3232235521\n0\n4294967295\r\n4294967296\n -1\n\t007 \n1e3\n16909060"},
      {"blocks", "/c",
       "10.0.0.0/8\n192.168.1.77/24\r\n0.0.0.0/0\n1.2.3.4/33\n 10.0.0.0 / 8 \n1.2.3.4/32"},
      {"blocks with masks, dotted", "/c",
       "10.0.0.0/255.0.0.0\n1.2.3.4/255.0.255.0\r\n10.1.2.3/8\n0.0.0.0/0.0.0.0",
       OutputForm::kDotted},
      {"ranges", "/s", "1.1.1.0-1.1.1.2\n0.0.0.0 255.255.255.255\r\n9.9.9.9-1.1.1.1\n1.2.3.4"},
      {"plain and lenient addresses, dotted", "", "192.168.0.1\n&HC0.&HA8.0.1\n0.0.0.0\n1e2.0.0.1",
       OutputForm::kDotted},
      {"dialect lines, a disagreement late", "/a",
       "1.2.3.4\nlocalhost\r\n\n" + std::string(300, 'x') + "\n1.2.3.4\n0x7f.1"},
  };
  for (const FileCase& c : cases) {
    const std::string expected = FromStream(c.word, c.bytes, c.form);
    const ListOutcome outcome = stream_outcome;
    // Every cut of a short file; of a long one, cuts within and about its long lines.
    const std::vector<std::size_t> units =
        c.bytes.size() < 256
            ? std::vector<std::size_t>{1, 2, 3, 7, 16, 17, 64}
            : std::vector<std::size_t>{4093, 65536, kLongestListLine - 1, kLongestListLine + 1};
    for (std::size_t unit : units) {
      if (c.bytes.size() <= unit) continue;
      EXPECT_EQ(memcon::Escape(FromFile(c.word, c.bytes, unit, 0, c.form)),
                memcon::Escape(expected))
          << c.what << ", units of " << unit;
      EXPECT_EQ(file_outcome.all_valid, outcome.all_valid) << c.what << ", units of " << unit;
      EXPECT_EQ(file_outcome.disagreed, outcome.disagreed) << c.what << ", units of " << unit;
      EXPECT_FALSE(StdoutLost() || StdinFailed()) << c.what;
    }
  }
}

TEST_F(FileListTest, StartsAtTheReadPlace) {
  const std::string skipped = "1.1.1.1\n2.2.2.2\n";
  const std::string rest = "3.3.3.3\n4.4.4.4\n5.5.5.5";
  const std::string expected = FromStream("", rest);
  EXPECT_EQ(FromFile("", skipped + rest, 5, skipped.size()), expected);
}

TEST_F(FileListTest, LeavesToTheStreamWhatItDoesNotRun) {
  // One processor, a file of one unit, and a pipe.
  memcon::SetProcessors(1);
  memcon::SetFileContents(memcon::StdInput(), "1.2.3.4\n5.6.7.8\n");
  EXPECT_FALSE(RunFileList(AddressMode(), OutputForm::kOwn, &file_outcome, 4));
  SetUp();
  memcon::SetFileContents(memcon::StdInput(), "1.2.3.4\n5.6.7.8\n");
  EXPECT_FALSE(RunFileList(AddressMode(), OutputForm::kOwn, &file_outcome, 16));
  SetUp();
  EXPECT_FALSE(RunFileList(AddressMode(), OutputForm::kOwn, &file_outcome, 4));
  EXPECT_EQ(memcon::ThreadsCreated(), 0);
  EXPECT_EQ(memcon::Written(memcon::StdOutput()), "");
}

TEST_F(FileListTest, AFailedWriteStopsWithWholeLinesWritten) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "10.0.0." + std::to_string(i % 256) + "\n";
  const std::string full = FromStream("", bytes);
  SetUp();
  memcon::SetFileContents(memcon::StdInput(), bytes);
  memcon::InjectWrite(0, UINT32_MAX);  // the first write goes through
  memcon::InjectWrite(ERROR_NO_DATA, 0);
  EXPECT_TRUE(RunFileList(AddressMode(), OutputForm::kOwn, &file_outcome, 1000));
  const std::string written = memcon::Written(memcon::StdOutput());
  EXPECT_TRUE(StdoutLost());
  EXPECT_LT(written.size(), full.size());
  EXPECT_EQ(full.substr(0, written.size()), written);
  EXPECT_EQ(written.back(), '\n');
}

TEST_F(FileListTest, AFailedReadStopsAfterWhatWasConverted) {
  std::string bytes;
  for (int i = 0; i < 2000; ++i) bytes += "10.0.0." + std::to_string(i % 256) + "\n";
  const std::string full = FromStream("", bytes);
  SetUp();
  memcon::SetFileContents(memcon::StdInput(), bytes, 0, bytes.size() / 2);
  EXPECT_TRUE(RunFileList(AddressMode(), OutputForm::kOwn, &file_outcome, 1000));
  const std::string written = memcon::Written(memcon::StdOutput());
  EXPECT_TRUE(StdinFailed());
  EXPECT_LT(written.size(), full.size());
  EXPECT_EQ(full.substr(0, written.size()), written);
}

}  // namespace

}  // namespace tavrix
