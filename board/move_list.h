// SPDX-License-Identifier: GPL-3.0-or-later
// The generated moves of one line of play: ply p's list is
// entry[first[p], first[p + 1]), each list right after its parent's, so a
// line of MaxPly plies shares one fixed array. Whoever generates owns one:
// each search thread record, perft, the game controller, the book.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "board/types.h"

constexpr int MaxPly = 64;  // plies a line of play below its root may reach (ply < MaxPly)
constexpr int MoveListSlots = 3072;  // generated moves of all plies together
// More than any one generator gives for a position (at most 218 legal moves,
// fewer pseudo-legal ones of any generator).
constexpr int MaxMovesPerPosition = 256;

struct MoveEntry {
    Move move;
    U32 score;  // ordering score, compared unsigned, greatest first
};

struct MoveStack {
    MoveEntry entry[MoveListSlots];
    std::int32_t first[MaxPly];
};

// The list of the root ply starts at the first slot.
inline void resetMoveStack(MoveStack& list) { list.first[0] = 0; }
// The list at ply starts empty (its end is its start).
inline void clearPlyList(MoveStack& list, int ply) { list.first[ply + 1] = list.first[ply]; }
