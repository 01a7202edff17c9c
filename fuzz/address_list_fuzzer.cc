// The list on the in-memory console: any bytes as standard input, in a mode of the modes' table,
// an output form and reads of sizes that the input chooses. Every output line must be the
// reference rule's value of its input line (in the other modes, the mode's single conversion of
// it), one output line for each input line, in order, and nothing else; the list tells that every
// line was valid exactly when no output line is empty. Reads of 17 bytes and more let the plain
// quads take their fast reader (12 the plain numbers, 20 the plain blocks, 33 the plain masked
// blocks and ranges, 64 the line feeds' search), shorter ones and every other line the mode's
// step; both forms of the quad and block readers, portable and SSSE3, must also agree at every
// line start.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "base/decimal_text.h"
#include "base/numeric_mode.h"
#include "base/text.h"
#include "console/host_state.h"
#include "console/stdin_channel.h"
#include "console/stdout_channel.h"
#include "conversion/dotted_address.h"
#include "conversion/plain_pair.h"
#include "conversion/plain_quad.h"
#include "flow/address_list.h"
#include "flow/mode.h"
#include "tests/reference/reference_rules.h"
#include "tests/support/memory_console.h"
#include "tests/support/process_state.h"

namespace {

[[noreturn]] void Fail(const char* what, std::size_t line, const tavrix::Text& text) {
  std::fprintf(stderr, "%s at line %zu, %zu bytes:", what, line, text.size());
  for (unsigned char c : text) std::fprintf(stderr, " %02X", c);
  std::fprintf(stderr, "\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  tavrix::LoadNumericMode();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // The first byte sets the reads' sizes: 1 to 256 bytes, growing by one from read to read. The
  // second sets the mode, a row of the table, and the output form.
  const std::size_t first_read = 1 + std::size_t{data[0]};
  const std::span<const tavrix::ModeRow> modes = tavrix::Modes();
  const tavrix::ModeRow& mode = modes[data[1] % modes.size()];
  const tavrix::OutputForm form =
      data[1] / modes.size() % 2 == 1 ? tavrix::OutputForm::kDotted : tavrix::OutputForm::kOwn;
  const tavrix::Text input(reinterpret_cast<const char*>(data) + 2, size - 2);

  ResetProcessState();
  memcon::SetKind(memcon::StdInput(), memcon::Kind::kFile);
  memcon::SetKind(memcon::StdOutput(), memcon::Kind::kFile);
  tavrix::host_state.input_handle = memcon::StdInput();
  tavrix::host_state.output_handle = memcon::StdOutput();
  std::vector<memcon::ReadStep> reads;
  for (std::size_t at = 0, step = first_read; at < input.size(); at += step, ++step) {
    reads.push_back({input.substr(at, step)});
  }
  memcon::ScriptInput(memcon::StdInput(), reads);
  const tavrix::ListOutcome outcome = tavrix::RunAddressList(mode, form);
  if (tavrix::StdoutLost() || tavrix::StdinFailed()) Fail("a channel failed", 0, input);

  // The two forms of the plain-quad reader at every line start with a whole window after it.
  for (std::size_t start = 0, line = 0; start + tavrix::kPlainQuadWindow <= input.size(); ++line) {
    std::uint32_t portable = 0, ssse3 = 0;
    const std::size_t taken = tavrix::ReadPlainQuadPortable(input.data() + start, &portable);
    if (tavrix::PlainQuadSsse3Available() &&
        (tavrix::ReadPlainQuadSsse3(input.data() + start, &ssse3) != taken || ssse3 != portable)) {
      Fail("the SSSE3 and portable plain-quad readers differ", line, input);
    }
    std::size_t lf = input.find('\n', start);
    if (lf == tavrix::Text::npos) break;
    start = lf + 1;
  }
  for (std::size_t start = 0, line = 0; start + tavrix::kPlainBlockWindow <= input.size(); ++line) {
    tavrix::AddressRange portable = {0, 0}, ssse3 = {0, 0};
    const std::size_t taken = tavrix::ReadPlainBlockPortable(input.data() + start, &portable);
    if (tavrix::PlainQuadSsse3Available() &&
        (tavrix::ReadPlainBlockSsse3(input.data() + start, &ssse3) != taken ||
         (taken != 0 && (ssse3.first != portable.first || ssse3.last != portable.last)))) {
      Fail("the SSSE3 and portable plain-block readers differ", line, input);
    }
    std::size_t lf = input.find('\n', start);
    if (lf == tavrix::Text::npos) break;
    start = lf + 1;
  }

  // The two forms of the masked-block and range readers alike, at every line start.
  for (std::size_t start = 0, line = 0; start + tavrix::kPlainPairWindow <= input.size(); ++line) {
    using PairReader = std::size_t (*)(const char*, tavrix::AddressRange*);
    const PairReader forms[][2] = {
        {tavrix::ReadPlainMaskedBlockPortable, tavrix::ReadPlainMaskedBlockSsse3},
        {tavrix::ReadPlainRangePortable, tavrix::ReadPlainRangeSsse3}};
    if (tavrix::PlainQuadSsse3Available()) {
      for (const auto& form : forms) {
        tavrix::AddressRange portable = {0, 0}, ssse3 = {0, 0};
        const std::size_t taken = form[0](input.data() + start, &portable);
        if (form[1](input.data() + start, &ssse3) != taken ||
            (taken != 0 && (ssse3.first != portable.first || ssse3.last != portable.last))) {
          Fail("the SSSE3 and portable pair readers differ", line, input);
        }
      }
    }
    std::size_t lf = input.find('\n', start);
    if (lf == tavrix::Text::npos) break;
    start = lf + 1;
  }

  // The expected output, line by line.
  std::string expected;
  bool expected_valid = true;
  bool expected_disagreed = false;
  for (std::size_t start = 0; start < input.size();) {
    std::size_t lf = input.find('\n', start);
    bool ended = lf != tavrix::Text::npos;
    tavrix::Text line = input.substr(start, ended ? lf - start : tavrix::Text::npos);
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t line_start = expected.size();
    if (&mode == &tavrix::AddressMode()) {
      std::uint32_t value = reference::AddressFieldByField(line);
      expected += value == 0                            ? tavrix::Text()
                  : form == tavrix::OutputForm::kDotted ? tavrix::DottedAddress(value)
                                                        : tavrix::DecimalText(value);
    } else {
      char converted[tavrix::kLongestConverted];
      expected.append(converted, tavrix::PutConverted(mode, form, line, converted));
    }
    if (expected.size() == line_start) expected_valid = false;
    if (expected.size() != line_start &&
        tavrix::OutputDisagrees(mode, std::string_view(expected).substr(line_start))) {
      expected_disagreed = true;
    }
    expected += tavrix::kLineEnd;
    start = ended ? lf + 1 : input.size();
  }
  const std::string output = memcon::Written(memcon::StdOutput());
  if (output != expected) {
    std::size_t line = 0;
    for (std::size_t i = 0; i < output.size() && i < expected.size() && output[i] == expected[i];
         ++i) {
      if (output[i] == '\n') ++line;
    }
    Fail("the output differs from the reference", line, input);
  }
  if (outcome.all_valid != expected_valid || outcome.disagreed != expected_disagreed) {
    Fail("the list tells another validity than its lines'", 0, input);
  }
  return 0;
}
