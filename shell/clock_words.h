// Reading the time and depth words of both protocols. Clocks are kept in
// centiseconds, depth limits in plies.
#pragma once

#include <cstdint>

#include "search/values.h"  // MaxDepthPlies

// xboard "level" base time: minutes, or minutes:seconds ("0:30" is 30 s).
std::int32_t readBaseTime(const char* text);
// xboard "level" increment: seconds with an optional fraction ("0.5" is 50 cs).
std::int32_t readIncrement(const char* text);
// A depth word taken as a 16-bit number, at most MaxDepthPlies. A negative
// depth is read as 0: the search then still runs its first iterations and
// finds a move.
std::int32_t readDepthLimit(const char* text);
// Whole seconds ("st") or milliseconds (UCI) to centiseconds.
std::int32_t secondsToCentiseconds(const char* text);
std::int32_t millisecondsToCentiseconds(const char* text);
