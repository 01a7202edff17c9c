// The two settings of the attribution line. Their values are set in CMakeLists.txt, which also
// writes them into the Windows version record.
#pragma once

#include <tavrix_build_settings.h>

namespace tavrix {

// Ends in " - "; the web address's host name follows it on the line.
constexpr char kAttributionText[] = TAVRIX_ATTRIBUTION_TEXT;

// "http://", a host name of exactly 23 characters, "/".
constexpr char kWebAddress[] = TAVRIX_WEB_ADDRESS;

static_assert(sizeof kAttributionText >= 4 &&
                  kAttributionText[sizeof kAttributionText - 4] == ' ' &&
                  kAttributionText[sizeof kAttributionText - 3] == '-' &&
                  kAttributionText[sizeof kAttributionText - 2] == ' ',
              "the attribution text ends in \" - \"");
static_assert(sizeof kWebAddress - 1 == 7 + 23 + 1, "the web address's host name is 23 characters");

}  // namespace tavrix
