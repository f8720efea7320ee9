// SPDX-License-Identifier: GPL-3.0-or-later
// Making and unmaking moves with the built-in legality test, the null move,
// the incremental check-state update and the repetition count.
#pragma once

#include "board/position.h"

// 1 when made, 0 when illegal (the position is then exactly as before).
int makeMove(Position& pos, Move move);
void unmakeMove(Position& pos);
void makeNullMove(Position& pos);
void updateCheckers(Position& pos, Move move);
enum CastlingSide : int { CastleWhiteShort = 0, CastleWhiteLong = 1, CastleBlackShort = 2, CastleBlackLong = 3 };
bool castlingPathAttacked(const Position& pos, CastlingSide which);
int repetitionCount(const Position& pos);
