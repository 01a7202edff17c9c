// The plain-line batch readers on lists whose odd line stands where each form reads it with the
// line feeds found first (64 bytes and more before the read's end): every form takes the plain
// lines before it and stops there, as the exact step would have the line.
#include "conversion/plain_quad.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrix {

namespace {

struct BatchForm {
  const char* name;
  std::size_t (*read)(const char*, const char*, std::uint32_t*, std::size_t, const char**);
  bool ssse3;
};

const BatchForm kQuadForms[] = {{"portable", ReadPlainQuadsPortable, false},
                                {"SSSE3", ReadPlainQuadsSsse3, true},
                                {"chosen", ReadPlainQuads, false}};
const BatchForm kBlockForms[] = {{"portable", ReadPlainBlocksPortable, false},
                                 {"SSSE3", ReadPlainBlocksSsse3, true},
                                 {"chosen", ReadPlainBlocks, false}};

struct ListCase {
  const char* what;
  std::string line;                           // put after eight plain lines, before eight more
  std::size_t lines_read;                     // of the whole list
  std::vector<std::uint32_t> values_of_line;  // when the line is read
};

// Runs each form over `before` plain lines, the case's line and `before` more; checks the count
// and, when the line is read, its values.
void CheckForms(const BatchForm* forms, std::size_t form_count, const std::string& plain,
                std::size_t values_per_line, const ListCase& c) {
  constexpr std::size_t kBefore = 8;
  std::string list;
  for (std::size_t i = 0; i < kBefore; ++i) list += plain;
  list += c.line;
  for (std::size_t i = 0; i < kBefore; ++i) list += plain;
  list += std::string(64, '\n');  // the read goes on well past the lines
  for (std::size_t f = 0; f < form_count; ++f) {
    const BatchForm& form = forms[f];
    if (form.ssse3 && !PlainQuadSsse3Available()) continue;
    std::uint32_t values[2 * 64] = {};
    const char* next = nullptr;
    const std::size_t count = form.read(list.data(), list.data() + list.size(), values, 64, &next);
    EXPECT_EQ(count, c.lines_read) << c.what << ", " << form.name;
    if (c.lines_read > kBefore && count > kBefore) {
      for (std::size_t k = 0; k < values_per_line; ++k) {
        EXPECT_EQ(values[values_per_line * kBefore + k], c.values_of_line[k])
            << c.what << ", " << form.name;
      }
    }
  }
}

TEST(PlainQuadBatches, StopAtTheFirstOtherLine) {
  const ListCase cases[] = {
      {"a plain quad", "10.0.0.1\n", 17, {0x0A000001}},
      {"a plain quad ended by CR LF", "10.0.0.1\r\n", 17, {0x0A000001}},
      {"a field above 255 gives 0, as ConvertAddress", "256.0.0.1\n", 17, {0}},
      {"a byte before the LF that is no CR", "10.0.0.1x\n", 8, {}},
      {"a blank before the LF", "10.0.0.1 \n", 8, {}},
      {"a NUL before the LF", std::string("10.0.0.1\0\n", 10), 8, {}},
      {"two CRs", "10.0.0.1\r\r\n", 8, {}},
      {"a fifth field", "10.0.0.1.2\n", 8, {}},
  };
  for (const ListCase& c : cases) CheckForms(kQuadForms, 3, "192.168.0.1\n", 1, c);
}

TEST(PlainBlockBatches, StopAtTheFirstOtherLine) {
  const ListCase cases[] = {
      {"a plain block", "10.0.0.0/8\n", 17, {0x0A000000, 0x0AFFFFFF}},
      {"a plain block ended by CR LF", "10.0.0.1/32\r\n", 17, {0x0A000001, 0x0A000001}},
      {"a field above 255", "256.0.0.0/8\n", 8, {}},
      {"the last field above 255", "10.0.0.999/8\n", 8, {}},
      {"a prefix above 32", "10.0.0.0/33\n", 8, {}},
      {"a byte before the LF that is no CR", "10.0.0.0/8x\n", 8, {}},
      {"three prefix digits", "10.0.0.0/008\n", 8, {}},
  };
  for (const ListCase& c : cases) CheckForms(kBlockForms, 3, "192.168.0.0/16\n", 2, c);
}

}  // namespace

}  // namespace tavrix
