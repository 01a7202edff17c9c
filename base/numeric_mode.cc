/*
 * Loads and stores the x87 control word by inline assembly, on x86 alone.
 */
#include "base/numeric_mode.h"

namespace tavrix {

#if defined(__i386__) || defined(__x86_64__)

void LoadNumericMode() {
  std::uint16_t word = kNumericModeControlWord;
  __asm__ volatile("fldcw %0" : : "m"(word));
}

std::uint16_t CurrentControlWord() {
  std::uint16_t word = 0;
  // Volatile, or the compiler could reuse an earlier reading.
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
}

#else
#error "the numeric mode needs the x87 floating-point unit"
#endif

}  // namespace tavrix
