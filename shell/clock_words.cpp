// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/clock_words.h"

#include <cstring>

#include "shell/words.h"

// Holds a wide count within the clock's range, so a value past 32 bits or below zero cannot wrap:
// -5 becomes 0, and anything above MaxClockCentiseconds becomes that limit.
static std::int32_t clampCentiseconds(long long cs) {
    return cs < 0 ? 0 : cs > MaxClockCentiseconds ? MaxClockCentiseconds : std::int32_t(cs);
}

// Seconds with an optional fraction, in centiseconds: tenths and hundredths
// are read, further digits lie below the clock's unit. A negative time is 0.
static long long secondsAsCentiseconds(const char* text) {
    if (text[0] == '-') return 0;
    long long cs = (long long)parseDecimal(text) * 100;
    // A leading '+' is stepped over so the scan for the decimal point starts on the digits.
    const char* point = text + (text[0] == '+');
    while (*point >= '0' && *point <= '9') ++point;
    if (*point != '.') return cs;
    int weight = 10;
    // The weight runs 10, 1, 0, so at most two fraction digits count: "2.57" gives 200 + 50 + 7 =
    // 257, and the 9 of "2.579" is dropped.
    for (const char* p = point + 1; *p >= '0' && *p <= '9' && weight > 0; ++p, weight /= 10) cs += (*p - '0') * weight;
    return cs;
}

std::int32_t readBaseTime(const char* text) {
    // Whole minutes are 6000 centiseconds each; the seconds after a colon are added, so "1:30"
    // gives 6000 + 3000 = 9000.
    long long cs = (long long)parseDecimal(text) * 6000;
    if (const char* colon = std::strchr(text, ':')) cs += secondsAsCentiseconds(colon + 1);
    return clampCentiseconds(cs);
}

std::int32_t readIncrement(const char* text) { return clampCentiseconds(secondsAsCentiseconds(text)); }

std::int32_t readDepthLimit(const char* text) {
    const std::int32_t depth = parseDecimal(text);
    return depth > MaxDepthPlies ? MaxDepthPlies : depth < 0 ? 0 : depth;
}

std::int32_t secondsToCentiseconds(const char* text) { return clampCentiseconds(secondsAsCentiseconds(text)); }

// Integer division truncates: 1999 ms becomes 199 cs.
std::int32_t millisecondsToCentiseconds(const char* text) { return clampCentiseconds(parseDecimal(text) / 10); }

std::int32_t readCentiseconds(const char* text) { return clampCentiseconds(parseDecimal(text)); }

std::int32_t estimateLag(long long clockLost, const TimeControl& tc) {
    long long lag = clockLost < 0 ? 0 : clockLost > MaxLagEstimate ? MaxLagEstimate : clockLost;
    // Example: base 30000 cs over 40 moves is 750 per move, so a lag of 800 is cut to 730; with 30
    // per move the cut gives 10, which is raised to 20.
    if (tc.movesPerControl != 0 && lag > tc.baseTime / tc.movesPerControl) {
        lag = tc.baseTime / tc.movesPerControl - LagMoveMargin;
        if (lag < MinCutLagEstimate) lag = MinCutLagEstimate;
    }
    return std::int32_t(lag);
}

std::int32_t readMovesPerControl(const char* text) {
    const std::int32_t moves = parseDecimal(text);
    return moves < 0 ? 0 : moves > MaxMovesPerControl ? MaxMovesPerControl : moves;
}
