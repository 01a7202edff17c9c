// The exit statuses of the process, each defined here once.
#pragma once

namespace tavrix {

// Every normal run, "Invalid IP address!" and invalid list lines included (without /e).
constexpr unsigned kExitSuccess = 0;

// With /e: the operand, or a line of the list, was not valid (or there was no operand at all), so
// that a script can tell; and with /a, a string whose readings disagree; 1 and 255 win over it.
constexpr unsigned kExitInvalidInput = 2;

// Standard output lost a number's line (a closed reader, a full disk) or could not be read: a
// script must not take a lost number for success.
constexpr unsigned kExitLostOutput = 1;

// The process could not start or met a fatal failure; nothing is written on either output.
constexpr unsigned kExitFatal = 255;

}  // namespace tavrix
