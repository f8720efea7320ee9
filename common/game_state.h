// SPDX-License-Identifier: GPL-3.0-or-later
// The time inputs of a game and the game clock: what the protocols' clock
// words set and a search reads as its limits. Every time in centiseconds.
#pragma once

#include <cstdint>

// Time inputs; every time in centiseconds.
struct TimeControl {
    std::int32_t movesPerControl;  // 0 for a whole-game or increment control
    std::int32_t baseTime;
    std::int32_t increment;
    std::int32_t clock[2];       // white, black
    std::int32_t moveTimeLimit;  // 0 = none
    std::int32_t maxDepth;       // plies
    std::int32_t lagEstimate;    // 0..MaxLagEstimate
};

// A fresh start's fixed time per move, before any time control.
constexpr std::int32_t DefaultMoveTime = 500;  // centiseconds
// The lag: clock the front end's reports lose against the engine's own
// bookkeeping (shell/clock_words.h estimates it).
constexpr std::int32_t InitialLagEstimate = 20;  // a new game's, before any clock word
constexpr std::int32_t MaxLagEstimate = 200;

// Every clock word is held within these bounds where it enters, and the
// clocks kept by the engine stay within +-MaxClockCentiseconds, so that the
// budget arithmetic (six times a share plus an increment) cannot leave the
// 32-bit range.
constexpr std::int32_t MaxClockCentiseconds = 100 * 3600 * 100;  // 100 hours
constexpr std::int32_t MaxMovesPerControl = 10000;               // more than any game has moves
constexpr std::int32_t saturateClock(long long cs) {
    return cs > MaxClockCentiseconds    ? MaxClockCentiseconds
           : cs < -MaxClockCentiseconds ? -MaxClockCentiseconds
                                        : std::int32_t(cs);
}

// Fixed time per move (or no clock at all): no control, base time or
// increment, so only the hard limit `moveTimeLimit` ends the search.
constexpr bool isFixedTimePerMove(const TimeControl& tc) {
    return tc.movesPerControl == 0 && tc.baseTime == 0 && tc.increment == 0;
}

// Milliseconds since the current game began.
std::uint32_t gameClockMs();
void restartGameClock();
