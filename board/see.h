// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange test: does the exchange on the move's target square leave
// the moving side at least even? A verdict, not a score.
#pragma once

#include <cstdint>

#include "board/position.h"

int seeNotLosing(const Position& pos, Move move);

// Exchange values (centipawns) of the pieces as attackers; a king is used
// only as the last attacker, and the sentinel says that none is left.
constexpr int SeeKingValue = 5000;
constexpr int SeeNoAttacker = 30000;

// The side record of one exchange: both colours' attacker enumerations walk
// the eight lines through the target, so pieces behind a used slider join in.
struct SeeState {
    std::int32_t side;    // colour making the move
    std::int32_t from;    // the moving piece's square
    std::int32_t target;  // square of the exchange
    std::int16_t stage[2];        // per colour: 0 first pawn, 1 second pawn, 2 knights, 3 sliders, 4 king used
    U64 knights[2];               // per colour: knights attacking the target not yet used
    std::int32_t rayHead[8];      // nearest piece still standing on each line, 64 when none
    std::uint8_t rayState[8];     // x-ray state of each line: 0, 1, 2 or 255
};

// Starts the exchange of a move: both enumerations at their first stage,
// each line's head the nearest piece from the target, the mover skipped.
void initSeeState(const Position& pos, Move move, SeeState& state);

// Value of that colour's next least valuable attacker, advancing the state;
// SeeNoAttacker when none is left.
int nextWhiteAttacker(const Position& pos, SeeState& state);
int nextBlackAttacker(const Position& pos, SeeState& state);
