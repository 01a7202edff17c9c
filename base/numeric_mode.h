// The numeric mode: x87 extended precision, round to nearest even, every exception masked.
#pragma once

#include <cstdint>

namespace tavrix {

// The x87 control word of the numeric mode.
constexpr std::uint16_t kNumericModeControlWord = 0x133F;

// Loads the numeric mode into the floating-point unit; called at start-up and again after each
// call into a system library, which may have changed it.
void LoadNumericMode();

// The x87 control word now in force (0 where there is no x87 unit).
std::uint16_t CurrentControlWord();

}  // namespace tavrix
