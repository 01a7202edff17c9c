// Text: the counted 8-bit string that every module passes to another.
#pragma once

#include <string>

namespace tavrix {

// May be empty and may hold any byte, NUL included. Positions in a Text count from 1
// wherever an operation takes or gives one.
using Text = std::string;

}  // namespace tavrix
