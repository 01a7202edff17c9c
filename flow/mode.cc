/*
 * Looks up rows of the modes' table and runs their steps, so that callers need not choose between
 * a row's function pointers.
 */
#include "flow/mode.h"

#include "base/text_ops.h"

namespace tavrix {

const ModeRow& AddressMode() { return Modes().front(); }

const ModeRow& ModeOfWord(const Text& argument) {
  if (argument.size() != 2 || (argument[0] != '/' && argument[0] != '-')) return AddressMode();
  const char letter = UpperCase(argument.substr(1))[0];
  for (const ModeRow& mode : Modes()) {
    if (mode.letter != 0 && mode.letter == letter) return mode;
  }
  // An unknown word such as "/x" lands here; RunConverter sees letter 0 and converts the word
  // itself as an address.
  return AddressMode();
}

std::size_t PutConverted(const ModeRow& mode, OutputForm form, std::string_view operand,
                         char* out) {
  return (form == OutputForm::kDotted ? mode.convert_dotted : mode.convert)(operand, out);
}

bool OutputDisagrees(const ModeRow& mode, std::string_view output) {
  // Null in rows without such a test, so it is checked before the call.
  return mode.disagrees != nullptr && mode.disagrees(output);
}

}  // namespace tavrix
