// The exit statuses of the process, each defined here once.
#pragma once

namespace tavrix {

// Every normal run, "Invalid IP address!" and invalid list lines included.
constexpr unsigned kExitSuccess = 0;

// Standard output lost a number's line (a closed reader, a full disk) or could not be read: a
// script must not take a lost number for success.
constexpr unsigned kExitLostOutput = 1;

// The process could not start or met a fatal failure; nothing is written on either output.
constexpr unsigned kExitFatal = 255;

}  // namespace tavrix
