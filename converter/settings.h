// The two settings of the attribution line.
#pragma once

// Ends in " - "; the web address's host name follows it on the line.
constexpr char kAttributionText[] = "Tavrix, (c) 2026 the Tavrix developers - ";

// "http://", a host name of exactly 23 characters, "/". The .invalid name reaches no one.
constexpr char kWebAddress[] = "http://ip-tools.tavrix.invalid/";

static_assert(sizeof kWebAddress - 1 == 7 + 23 + 1, "the web address's host name is 23 characters");
