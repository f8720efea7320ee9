// SPDX-License-Identifier: GPL-3.0-or-later
// Pawn structure (cached per pawn structure in the thread's pawn hash) and
// the passed-pawn terms that depend on pieces and kings (run on every full
// evaluation), with the pawn race and connected passers of pawn endings.
// All scores are in 1/64 centipawn, White's view.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_table.h"

namespace pawn_rows {
constexpr std::int32_t mg[8][4] = {
    {0, 0, 0, 0},
    {-768, -384, 0, -384},
    {-640, -384, 0, 128},
    {-512, -384, 0, 640},
    {-384, -384, 0, 768},
    {-256, -384, 0, 512},
    {-128, -384, 0, 384},
    {0, 0, 0, 0},
};
constexpr std::int32_t eg[8][4] = {
    {0, 0, 0, 0},
    {576, 192, 0, -192},
    {704, 320, 128, -64},
    {832, 448, 256, 64},
    {960, 576, 384, 192},
    {1088, 704, 512, 320},
    {1216, 832, 640, 448},
    {0, 0, 0, 0},
};
}  // namespace pawn_rows

// Pawn square tables, 1/64 centipawn, White's view.
inline constexpr SquareTable pawnSquareMg = fromHalfRows(pawn_rows::mg);
inline constexpr SquareTable pawnSquareEg = fromHalfRows(pawn_rows::eg);

// Tables by the pawn's own rank index 0..7 (White's rank; Black uses 7 - r),
// 1/64 centipawn.
inline constexpr std::int32_t candidateMg[8] = {0, 0, 0, 764, 2262, 4526, 7526, 7526};
inline constexpr std::int32_t candidateEg[8] = {36, 36, 36, 362, 1002, 1970, 3252, 3252};
inline constexpr std::int32_t passedMg[8] = {0, 0, 0, 978, 2900, 5800, 9642, 9642};
inline constexpr std::int32_t passedEg[8] = {292, 292, 292, 672, 1418, 2546, 4040, 4040};
inline constexpr std::int32_t noOwnBlocker[8] = {0, 0, 0, 52, 156, 314, 524, 524};
inline constexpr std::int32_t noEnemyBlocker[8] = {0, 0, 0, 266, 788, 1576, 2622, 2622};
inline constexpr std::int32_t safePath[8] = {0, 0, 0, 202, 600, 1202, 2000, 2000};
inline constexpr std::int32_t enemyKingDistance[8] = {0, 0, 0, 262, 778, 1558, 2590, 2590};
inline constexpr std::int32_t ownKingDistance[8] = {0, 0, 0, 132, 390, 782, 1300, 1300};

// Structure penalties, 1/64 centipawn. An "open" pawn has no pawn of either
// colour ahead of it on its file.
constexpr std::int32_t IsolatedEg = -648;
constexpr std::int32_t IsolatedOpenMg = -1846;
constexpr std::int32_t IsolatedClosedMg = -158;
constexpr std::int32_t BackwardEg = -594;
constexpr std::int32_t BackwardOpenMg = -1744;
constexpr std::int32_t BackwardClosedMg = -812;
constexpr std::int32_t DoubledEg = -316;

// Pawn race. A race value counts the moves a side needs to promote; RaceNone
// means no passer that the enemy king cannot stop.
constexpr int RaceNone = 127;
constexpr int RaceConnectedValue = 16;
constexpr std::int32_t RaceWinBonus = 51200;   // 1/64 centipawn
constexpr std::int32_t RaceTempoBonus = 3200;  // 1/64 centipawn
// Connected passers far advanced against a lone minor piece or rook.
constexpr std::int32_t ConnectedVsRook = 19200;
constexpr std::int32_t ConnectedVsMinorLevel = 6400;
constexpr std::int32_t ConnectedVsMinorStaggered = 960;

// The entry of pawn hash table tableIndex (one per search thread) for this
// position. On a miss the key is stored, the shelter cache is marked as not
// computed and the structure terms are computed.
PawnEntry& probePawnEntry(const Position& pos, int tableIndex = 0);

// Fills the structure part of the entry (passed files, pawn files, scales,
// pawnMg, pawnEg) from the pawns of both colours; leaves key and shelter alone.
void evaluatePawnStructure(const Position& pos, PawnEntry& entry);

// Adds the passed-pawn terms, connected passers and the pawn race to the
// frame's mg and eg, and records the race values and the side-to-move part.
// The evaluation calls it only when the entry has a passer: without one
// there are no terms and the frame's race values stay RaceNone.
void evaluatePassedPawns(const Position& pos, const PawnEntry& entry, EvalFrame& frame);
