// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/recognizer.h"

#include "board/attacks.h"
#include "tablebase/bitbases.h"

namespace {

// Below a rook (centipawns of nonPawnMaterial): one minor piece at most.
constexpr int MatingMaterial = 500;

constexpr U64 Corners = U64(1) << 0 | U64(1) << 7 | U64(1) << 56 | U64(1) << 63;
constexpr U64 Rim = 0xFF000000000000FFULL | 0x8181818181818181ULL;  // ranks 1 and 8, files a and h

constexpr int squareColour(Square s) { return (fileOf(s) + rankOf(s)) & 1; }
bool onCorner(Square s) { return (Corners & bitOf[s]) != 0; }
bool onRim(Square s) { return (Rim & bitOf[s]) != 0; }

// The squares of a position as the bitbases see it: the strong side's men
// as white's. A black strong side is turned by 180 degrees (s ^ 63), which
// also hands the move to the other colour and keeps square colours.
struct Turned {
    int side;
    Square strongKing, weakKing, pawn;
};

Turned turnedFor(const Position& pos, int strong) {
    Turned t{pos.side, pos.kingSquare[strong], pos.kingSquare[strong ^ 1], lowestSquare(pos.pieces[strong][Pawn])};
    if (strong == Black) {
        t.side ^= 1;
        t.strongKing ^= 63;
        t.weakKing ^= 63;
        t.pawn ^= 63;
    }
    return t;
}

// King and pawn against the bare king.
bool kpkDraw(const Position& pos, int strong) {
    const Turned t = turnedFor(pos, strong);
    return kpkIsDraw(t.side, t.strongKing, t.weakKing, t.pawn);
}

// King, bishop and pawn against the bare king, read from the KBPK bitbase:
// only a rook pawn can be drawn whatever the bishop does. (The evaluation's
// wrongBishopCornerHeld is a rule of thumb for any number of rook pawns;
// this is the exact answer for one.)
bool kbpkDraw(const Position& pos, int strong) {
    // pawnFiles slot f + 1 holds file f: slot 1 is file a, slot 8 file h.
    if (!(pos.pawnFiles[strong][1] | pos.pawnFiles[strong][8])) return false;
    // The two men beside the king are the pawn and the bishop.
    if (popCount(pos.colourOcc[strong] & notBitOf[pos.kingSquare[strong]]) != 2) return false;
    const Turned t = turnedFor(pos, strong);
    const int bishopColour = squareColour(lowestSquare(pos.pieces[strong][Bishop]));
    return kbpkIsDraw(t.side, t.strongKing, t.weakKing, bishopColour, t.pawn);
}

// A king gives no check in a game: a set-up with the kings side by side is
// read as the board stands, checked only when some other piece gives check
// (the check state then names that piece, or both as a double check).
bool checkedByAPiece(const Position& pos) {
    const int state = pos.checkers[pos.historyPly];
    return inCheckState(state) && state != pos.kingSquare[pos.xside];
}

// King, bishop and pawn against king and bishop on the other colour, the
// defender to move and not in check: drawn when the defending king blocks
// the pawn on a square the attacking bishop cannot reach, or when the
// defending bishop watches the pawn's path beyond the attacking king's
// reach.
bool oppositeBishopsDraw(const Position& pos) {
    if (pos.pieceCount[White][Bishop] != 1 || pos.pieceCount[Black][Bishop] != 1 || checkedByAPiece(pos))
        return false;
    const int whitePawns = pos.pieceCount[White][Pawn], blackPawns = pos.pieceCount[Black][Pawn];
    if (whitePawns == blackPawns) return false;
    const int strong = whitePawns > blackPawns ? White : Black, weak = strong ^ 1;
    if (pos.side != weak) return false;

    const Square strongKing = pos.kingSquare[strong], weakKing = pos.kingSquare[weak];
    const Square strongBishop = lowestSquare(pos.pieces[strong][Bishop]);
    const Square weakBishop = lowestSquare(pos.pieces[weak][Bishop]);
    const Square pawn = lowestSquare(pos.pieces[strong][Pawn]);
    if (squareColour(strongBishop) == squareColour(weakBishop)) return false;

    const int kings = chebyshevDistance(strongKing, weakKing);
    const Square front = strong == White ? pawn + 8 : pawn - 8;
    if (weakKing == front && squareColour(weakKing) != squareColour(strongBishop)) {
        if (!onCorner(weakKing) && !onCorner(strongKing)) return true;
        if (kings > 2) return true;
    }

    const U64 path = ray[pawn][strong == White ? North : South];
    if (!(path & (bishopReach[weakBishop] | bitOf[weakBishop]))) return false;

    const int reach = chebyshevDistance(weakBishop, strongKing);
    if (reach < 2 || (reach == 2 && chebyshevDistance(weakBishop, pawn) <= 2)) return false;
    if (onCorner(weakKing) && kings <= 2) return false;
    if (!onRim(strongKing)) return true;
    if (kings <= 2) return false;
    return chebyshevDistance(strongKing, strongBishop) > 1 || chebyshevDistance(strongKing, pawn) > 1;
}

// One pawn for `strong`, none for the other side, which has a bare king.
bool lonePawnDraw(const Position& pos, int strong) {
    if (pos.nonPawnMaterial[strong] == 0) return kpkDraw(pos, strong);
    if (pos.pieceCount[strong][Bishop] == 1) return kbpkDraw(pos, strong);
    return false;
}

}  // namespace

bool isRecognizedDraw(const Position& pos, DrawRecognition counting) {
    if (counting == DrawRecognition::CountMen && pos.pieceTotal > TablebaseMaxMen) return false;
    if (pos.pieceTotal == TablebaseMaxMen) return oppositeBishopsDraw(pos);

    const int whitePawns = pos.pieceCount[White][Pawn], blackPawns = pos.pieceCount[Black][Pawn];
    const int whitePieces = pos.nonPawnMaterial[White], blackPieces = pos.nonPawnMaterial[Black];
    if (whitePawns == 0 && blackPawns == 0)
        return (whitePieces == 0 && blackPieces < MatingMaterial) || (blackPieces == 0 && whitePieces < MatingMaterial);
    if (whitePawns == 0 && blackPawns == 1 && whitePieces == 0) return lonePawnDraw(pos, Black);
    if (whitePawns == 1 && blackPawns == 0 && blackPieces == 0) return lonePawnDraw(pos, White);
    return false;
}
