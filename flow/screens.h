// The help screen and the banner screen, written line by line on the display channel.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace tavrix {

constexpr std::int32_t kHelpScreen = 1;
constexpr std::int32_t kBannerScreen = 2;

// The banner's version line for a version text: "Tavrix.exe converter version 1.0.1.2".
Text VersionLine(const Text& version);

// Writes the attribution line, then the help lines or the version and hint lines.
void ShowScreen(std::int32_t kind);

}  // namespace tavrix
