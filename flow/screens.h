// The help screen and the banner screen, written line by line on the display channel.
#pragma once

#include <cstdint>

namespace tavrix {

constexpr std::int32_t kHelpScreen = 1;
constexpr std::int32_t kBannerScreen = 2;

// Writes the attribution line, then the help lines or the version and hint lines.
void ShowScreen(std::int32_t kind);

}  // namespace tavrix
