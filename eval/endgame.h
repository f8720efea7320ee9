// SPDX-License-Identifier: GPL-3.0-or-later
// Endgame knowledge of the evaluation outside the passed-pawn terms: the
// wrong-bishop recogniser and the opposite-bishop rule (both armed by the
// material flags) and the pawn scale that tames advantages with few or
// clustered pawns.
#pragma once

#include <cstdint>

#include "board/position.h"

// Light squares are those of b1, d1, ..., a8; dark squares those of a1, c1, ..., h8.
constexpr U64 LightSquares = 0x55AA55AA55AA55AAULL;
constexpr U64 DarkSquares = 0xAA55AA55AA55AA55ULL;

// Wrong bishop held in the corner: a rule the evaluation trusts, not a proof.
// For the side `strong` that the material favours (run only when the
// material flags carry the wrong-bishop flag: that side has exactly one
// bishop and no knight, rook or queen). True (a draw) when all its pawns stand
// on the a-file, the defending king is on a7, b7, a8 or b8 (for Black's pawns:
// a1, b1, a2, b2) and its bishop cannot reach the promotion square's colour;
// likewise for the h-file and the g/h corner. Without pawns both files qualify.
bool wrongBishopCornerHeld(const Position& pos, Colour strong);

// Opposite-coloured bishops: the material flags carry the opposite-bishop flag,
// the piece counts still show exactly one bishop a side and the two stand on
// squares of different colour.
bool oppositeBishops(const Position& pos, std::uint8_t materialFlags);
// When oppositeBishops holds, halves the middle-game and endgame totals
// (1/64 centipawn, signed division rounding toward zero) and returns true.
bool applyOppositeBishops(const Position& pos, std::uint8_t materialFlags, std::int32_t& mgTotal,
                          std::int32_t& egTotal);

// Pawn scale, out of 256: how much of the first 100 centipawns of an advantage
// the side that is ahead loses. Indexed by (pawns + 2) * 8 + (highest file -
// lowest file) of that side's pawns; a side without pawns uses index 7.
constexpr std::int16_t pawnScaleValues[96] = {
    0,   0,   0,   0,   0,   0,   0,   208,  // index 7: no pawns
    0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
    160, 0,   0,   0,   0,   0,   0,   0,    // one pawn (span 0 only)
    160, 128, 120, 112, 104, 96,  88,  80,   // two pawns
    160, 128, 96,  88,  80,  72,  64,  56,   // three pawns
    160, 128, 96,  64,  52,  40,  28,  16,   // four pawns
    160, 128, 96,  64,  0,   0,   0,   0,    // five to eight pawns
    160, 128, 96,  64,  0,   0,   0,   0,
    160, 128, 96,  64,  0,   0,   0,   0,
    160, 128, 96,  64,  0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,
};
constexpr int NoPawnsScaleIndex = 7;
constexpr int pawnScaleIndex(int pawns, int fileSpan) {
    return pawns == 0 ? NoPawnsScaleIndex : (pawns + 2) * 8 + fileSpan;
}
constexpr int pawnScaleOf(int pawns, int fileSpan) { return pawnScaleValues[pawnScaleIndex(pawns, fileSpan)]; }

// Applies the pawn scale to v (centipawns, White's view, after tapering): the
// side that is ahead loses s/256 of the first 100 centipawns of its advantage,
// s being its own scale (White's when v >= 0). Shifts are arithmetic.
constexpr int applyPawnScale(int v, int whiteScale, int blackScale) {
    if (v >= 0) return v - ((whiteScale * (v < 100 ? v : 100)) >> 8);
    return v - ((blackScale * (v > -100 ? v : -100)) >> 8);
}
