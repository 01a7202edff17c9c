// The dialect check's line: the verdict over the four readings, the tags, the string's bytes made
// visible, and the longest string that is judged.
#include "conversion/dialect_line.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numeric_mode.h"
#include "conversion/dialect_tags.h"

namespace tavrix {

namespace {

std::string Line(const std::string& text) {
  char out[kLongestDialectLine];
  return std::string(out, PutDialectLine(text, out));
}

TEST(PutDialectLine, VerdictsAndColumns) {
  LoadNumericMode();
  const std::pair<std::string, std::string> cases[] = {
      {"1.2.3.4", "same\t1.2.3.4\t1.2.3.4\t1.2.3.4\t1.2.3.4\t-\t1.2.3.4"},
      {"0127.0.0.1", "conflict\t-\t87.0.0.1\t87.0.0.1\t127.0.0.1\tleading-zero\t0127.0.0.1"},
      {"0x7f.0.0.1", "conflict\t-\t127.0.0.1\t127.0.0.1\t0.0.0.1\thex\t0x7f.0.0.1"},
      {"127.1", "split\t-\t127.0.0.1\t127.0.0.1\t-\tshort-form\t127.1"},
      // 0.0.0.0 is no address to the tool's address mode.
      {"0.0.0.0", "split\t0.0.0.0\t0.0.0.0\t0.0.0.0\t-\t-\t0.0.0.0"},
      {"localhost", "none\t-\t-\t-\t-\t-\tlocalhost"},
      {"", "none\t-\t-\t-\t-\t-\t"},
      // A "?" takes no part in the verdict.
      {"\xEF\xBC\x91", "none\t-\t-\t?\t-\tnon-ascii\t\\xEF\\xBC\\x91"},
      {"1.2.3.4\xC3\xA9", "split\t-\t-\t?\t1.2.3.4\ttrailing-junk,non-ascii\t1.2.3.4\\xC3\\xA9"},
      // Tabs, controls, DEL and the backslash are written in hexadecimal.
      {std::string("1.2.3.4\t\0\x7F\\", 11),
       "split\t-\t1.2.3.4\t-\t1.2.3.4\twhitespace,trailing-junk\t1.2.3.4\\x09\\x00\\x7F\\x5C"},
  };
  for (const auto& [text, line] : cases) EXPECT_EQ(Line(text), line) << text;
}

TEST(ReadDialectTags, EachTagOnItsOwn) {
  const std::pair<std::string, unsigned> cases[] = {
      {"1.2.3.4", 0},
      {"0.0.0.0", 0},
      {"01.2.3.4", kLeadingZero},
      {"1.2.3.00", kLeadingZero},
      {"0x7f.0.0.1", kHex},
      {"0X7F.0.0.1", kHex},
      {"2130706433", kShortForm},
      {"127.1", kShortForm},
      {"1.2.3.", kShortForm | kTrailingDot},
      {"1.2.3.4.", kTrailingDot},
      {" 1.2.3.4", kWhitespace},
      {"1.2.3.4 junk", kWhitespace | kTrailingJunk},
      {"1.2.3.4\r", kWhitespace},
      {"1.2.3.4x", kTrailingJunk},
      {"1.2.3.4/24", kTrailingJunk},
      {"1.2.3.4.5", kTrailingJunk},
      {"0x1g.2.3.4", kHex | kTrailingJunk},
      {"1.2.3.4\xC3\xA9", kTrailingJunk | kNonAscii},
      {"%31.2.3.4", kPercent},
      {"1e2.0.0.1", kExponent},
      {"1E+2.0.0.1", kExponent},
      {"1e.0.0.1", kTrailingJunk},
      {"&HC0.&HA8.0.1", kBased},
      {"localhost", 0},
      {"a.b.c.d.e", 0},
      {"", 0},
      {"  ", kWhitespace},
  };
  for (const auto& [text, tags] : cases) EXPECT_EQ(ReadDialectTags(text), tags) << text;
}

TEST(PutDialectTags, NamesInOrder) {
  char out[kLongestDialectTags];
  EXPECT_EQ(std::string(out, PutDialectTags(0, out)), "-");
  EXPECT_EQ(std::string(out, PutDialectTags(kBased | kLeadingZero, out)), "leading-zero,based");
  EXPECT_EQ(std::string(out, PutDialectTags(~0u >> 22, out)),
            "leading-zero,hex,short-form,whitespace,trailing-junk,non-ascii,percent,trailing-dot,"
            "exponent,based");
}

// The longest string judged is written whole, every byte in hexadecimal; one byte more is not
// judged.
TEST(PutDialectLine, TheLongestString) {
  LoadNumericMode();
  const std::string longest(kLongestJudgedString, '\x01');
  std::string written = "none\t-\t-\t-\t-\t-\t";
  for (std::size_t i = 0; i < kLongestJudgedString; ++i) written += "\\x01";
  EXPECT_EQ(Line(longest), written);
  EXPECT_EQ(Line(longest + "\x01"), "");
  EXPECT_TRUE(DialectLineDisagrees(Line("127.1")));
  EXPECT_TRUE(DialectLineDisagrees(Line("0127.0.0.1")));
  EXPECT_FALSE(DialectLineDisagrees(Line("1.2.3.4")));
  EXPECT_FALSE(DialectLineDisagrees(Line("localhost")));
}

}  // namespace

}  // namespace tavrix
