// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the time and depth words of both protocols. Clocks are kept in
// centiseconds, depth limits in plies. Every reader saturates: a clock is
// held within 0..MaxClockCentiseconds and a number of moves within
// 0..MaxMovesPerControl, however many digits the word has.
#pragma once

#include <cstdint>

#include "common/game_state.h"  // MaxClockCentiseconds, MaxMovesPerControl
#include "search/values.h"      // MaxDepthPlies

// xboard "level" base time: whole minutes, or minutes:seconds ("0:30" is
// 30 s, "0:02.5" is 250 cs).
std::int32_t readBaseTime(const char* text);
// xboard "level" increment: seconds with an optional fraction ("0.5" is 50 cs).
std::int32_t readIncrement(const char* text);
// A depth word, held within 0..MaxDepthPlies: a deeper one is the deepest
// search, however many digits it has. A negative depth is read as 0: the
// search then still runs its first iterations and finds a move.
std::int32_t readDepthLimit(const char* text);
// Seconds with an optional fraction ("st 0.5" is 50 cs), or milliseconds
// (UCI), to centiseconds.
std::int32_t secondsToCentiseconds(const char* text);
std::int32_t millisecondsToCentiseconds(const char* text);
// A clock already in centiseconds (xboard "time" and "otim"); a clock below
// 0 has run out and reads as 0.
std::int32_t readCentiseconds(const char* text);
// Moves per control (xboard "level") or moves to go (UCI "movestogo"); 0
// and below mean the whole game.
std::int32_t readMovesPerControl(const char* text);

// Lag estimates (common/game_state.h), centiseconds. With moves per control
// the estimate stays below the time of one move: it is cut to that time less
// LagMoveMargin, but not below MinCutLagEstimate.
constexpr std::int32_t LagMoveMargin = 20;
constexpr std::int32_t MinCutLagEstimate = 20;
// The estimate both protocols make from the clock lost since the engine's
// own record of it (negative when the clock gained).
std::int32_t estimateLag(long long clockLost, const TimeControl& tc);

// The hard limit a clock gives a search. It is never 0, which would mean no
// limit at all: a clock that rounds to nothing asks for a quick move.
constexpr std::int32_t clockLimit(std::int32_t centiseconds) { return centiseconds > 0 ? centiseconds : 1; }
