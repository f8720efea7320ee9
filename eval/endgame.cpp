// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/endgame.h"

#include "eval/material.h"

namespace {

constexpr U64 FileA = 0x0101010101010101ULL;
constexpr U64 FileH = FileA << 7;

// A corner where a lone bishop with rook pawns fails: the pawns' file, the
// squares of the defending king that hold the corner, and the colour of the
// promotion square the bishop would have to cover.
struct WrongCorner {
    U64 pawnFile;
    U64 defenderKing;
    U64 promotionColour;
};

// [strong side][a-file, h-file]
constexpr WrongCorner wrongCorners[2][2] = {
    {{FileA, 0x0303000000000000ULL, LightSquares},   // a8 is light
     {FileH, 0xC0C0000000000000ULL, DarkSquares}},   // h8 is dark
    {{FileA, 0x0000000000000303ULL, DarkSquares},    // a1 is dark
     {FileH, 0x000000000000C0C0ULL, LightSquares}},  // h1 is light
};

}  // namespace

bool wrongBishopCornerHeld(const Position& pos, Colour strong) {
    U64 pawns = pos.pieces[strong][Pawn];
    U64 bishops = pos.pieces[strong][Bishop];
    U64 defender = U64(1) << pos.kingSquare[opposite(strong)];
    for (const WrongCorner& corner : wrongCorners[strong]) {
        if ((pawns & ~corner.pawnFile) == 0 && (defender & corner.defenderKing) != 0 &&
            (bishops & corner.promotionColour) == 0)
            return true;
    }
    return false;
}

bool oppositeBishops(const Position& pos, std::uint8_t materialFlags) {
    if (!(materialFlags & MaterialOppositeBishops) || pos.pieceCount[White][Bishop] != 1 || pos.pieceCount[Black][Bishop] != 1)
        return false;
    bool whiteLight = (pos.pieces[White][Bishop] & LightSquares) != 0;
    bool blackLight = (pos.pieces[Black][Bishop] & LightSquares) != 0;
    return whiteLight != blackLight;
}

bool applyOppositeBishops(const Position& pos, std::uint8_t materialFlags, std::int32_t& mgTotal,
                          std::int32_t& egTotal) {
    if (!oppositeBishops(pos, materialFlags)) return false;
    mgTotal /= 2;
    egTotal /= 2;
    return true;
}
