// The tool's main flow: read the arguments, choose the screen, convert, report.
#pragma once

#include <cstdint>

namespace tavrix {

// Runs once per process; returns 0 in every case.
std::int32_t RunConverter();

}  // namespace tavrix
