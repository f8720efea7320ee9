// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange test. The exchange is played out on a SeeState that
// follows the eight lines through the target square; the position is only
// read. Values are centipawns.
#include "board/see.h"

#include "board/attacks.h"

namespace {

// Value of the moving and of the captured piece (a king 0, an empty square 0).
constexpr int pieceValue[7] = {100, 300, 300, 500, 1000, 0, 0};
constexpr int PawnValue = 100, MinorValue = 300, RookValue = 500, QueenValue = 1000;

// Nearest occupied square from q along d; neighbour rows are exact only for
// occupied squares, so an empty q looks along the ray instead.
inline int nearestFrom(const Position& pos, Square q, int d) {
    return pos.board[q] != Empty ? pos.neighbour[q][d] : nearestAlong(pos, q, d);
}

inline bool movesAlong(PieceCode code, int d) {
    const int t = typeOf(code);
    return code != Empty && (t == Queen || t == (d >= 4 ? Bishop : Rook));
}

// Takes the pawn standing at the head of line d when it is the square `sq`
// from which a pawn of `colour` attacks the target.
inline bool takePawn(const Position& pos, SeeState& st, int colour, int d, Square sq) {
    if (st.rayHead[d] != sq || pos.board[sq] != makeCode(colour, Pawn)) return false;
    st.rayHead[d] = pos.neighbour[sq][d];
    return true;
}

// Advances line d past the slider q that has just been used.
void advanceLine(const Position& pos, SeeState& st, int colour, int d, Square q) {
    const int n = pos.neighbour[q][d];
    st.rayHead[d] = n;
    switch (st.rayState[d]) {
    case 0:
        if (isColour(pos.board[n], colour ^ 1)) st.rayState[d] = 1;
        break;
    case 1:
        st.rayState[d] = 2;
        break;
    case 2:
        if (!movesAlong(pos.board[n], d)) {
            const int m = pos.neighbour[q][d ^ 1];
            st.rayHead[d] = isColour(pos.board[m], st.side) ? m : NoSquare;
            st.rayState[d] = 255;
        }
        break;
    default:
        st.rayHead[d] = NoSquare;
        break;
    }
}

int nextAttacker(const Position& pos, SeeState& st, int colour) {
    std::int16_t& stage = st.stage[colour];
    const Square target = st.target;
    // Pawn squares of this colour: toward the a-file first, then the h-file.
    const int dirA = colour == White ? SouthWest : NorthWest;
    const int dirH = colour == White ? SouthEast : NorthEast;
    if (stage == 0) {
        stage = 1;
        if (takePawn(pos, st, colour, dirA, target + directionDelta[dirA])) return PawnValue;
    }
    if (stage == 1) {
        stage = 2;
        if (takePawn(pos, st, colour, dirH, target + directionDelta[dirH])) return PawnValue;
    }
    if (stage == 2) {
        // Which knight recaptures makes no difference: none stands on a line.
        if (st.knights[colour]) {
            st.knights[colour] = clearLowest(st.knights[colour]);
            return MinorValue;
        }
        stage = 3;
    }
    if (stage != 3) return SeeNoAttacker;

    // Sliders, least valuable first; among equals the lowest square. A
    // line's head always stands on that line's ray from the target (a walk
    // that turns back stops at a piece used before on the same ray, short of
    // the target), so heads of different lines differ and a head's square
    // tells its line.
    const U64 diagonalHeads = bitOf[st.rayHead[NorthWest]] | bitOf[st.rayHead[SouthEast]] |
                              bitOf[st.rayHead[NorthEast]] | bitOf[st.rayHead[SouthWest]];
    const U64 fileRankHeads = bitOf[st.rayHead[North]] | bitOf[st.rayHead[South]] | bitOf[st.rayHead[East]] |
                              bitOf[st.rayHead[West]];
    int value = MinorValue;
    U64 candidates = diagonalHeads & pos.pieces[colour][Bishop];
    if (!candidates) {
        value = RookValue;
        candidates = fileRankHeads & pos.pieces[colour][Rook];
        if (!candidates) {
            value = QueenValue;
            candidates = (diagonalHeads | fileRankHeads) & pos.pieces[colour][Queen];
        }
    }
    if (candidates) {
        const Square best = lowestSquare(candidates);
        advanceLine(pos, st, colour, directionTo[target][best], best);
        return value;
    }
    if (chebyshevDistance(pos.kingSquare[colour], target) == 1) {
        stage = 4;
        return SeeKingValue;
    }
    return SeeNoAttacker;
}

}  // namespace

void initSeeState(const Position& pos, Move move, SeeState& st) {
    const Square from = fromSquare(move), to = toSquare(move);
    st.side = pos.side;
    st.from = from;
    st.target = to;
    st.stage[0] = st.stage[1] = 0;
    const U64 knightSources = knightAttacks[to] & notBitOf[from];
    st.knights[White] = knightSources & pos.pieces[White][Knight];
    st.knights[Black] = knightSources & pos.pieces[Black][Knight];
    // A capture's target is occupied and its neighbour row exact; an empty
    // target looks along the rays.
    const std::uint8_t* pastMover = pos.neighbour[from];
    if (pos.board[to] != Empty) {
        const std::uint8_t* around = pos.neighbour[to];
#pragma GCC unroll 8
        for (int d = 0; d < 8; ++d) st.rayHead[d] = around[d] == from ? pastMover[d] : around[d];
    } else {
        for (int d = 0; d < 8; ++d) {
            const int n = nearestAlong(pos, to, d);
            st.rayHead[d] = n == from ? pastMover[d] : n;
        }
    }
#pragma GCC unroll 8
    for (int d = 0; d < 8; ++d) st.rayState[d] = 0;
}

int nextWhiteAttacker(const Position& pos, SeeState& state) { return nextAttacker(pos, state, White); }

int nextBlackAttacker(const Position& pos, SeeState& state) { return nextAttacker(pos, state, Black); }

namespace {

// The exchange played out, for the moves that the quick tests of
// seeNotLosing leave open (kept apart so that those tests pay no set-up of
// the exchange record).
[[gnu::noinline]] int playExchange(const Position& pos, Move move, int mover, int captured) {
    const int side = pos.side, enemy = pos.xside;
    SeeState st;
    initSeeState(pos, move, st);
    auto first = [&] { return nextAttacker(pos, st, enemy); };  // the opponent
    auto second = [&] { return nextAttacker(pos, st, side); };  // the moving side
    int gain = captured, onSquare = mover;
    int a = first();
    if (a == SeeNoAttacker) return 1;
    for (;;) {
        const int g = gain - onSquare;  // the opponent takes the piece on the square
        if (g >= 0) return 1;
        const int b = second();
        if (b == SeeNoAttacker || g + a < 0) return 0;
        gain = g + a;  // the moving side takes back
        onSquare = b;
        a = first();
        if (a == SeeNoAttacker) return gain >= 0 ? 1 : 0;
    }
}

}  // namespace

int seeNotLosing(const Position& pos, Move move) {
    const Square from = fromSquare(move), to = toSquare(move);
    const int side = pos.side, enemy = pos.xside;
    const int mover = pieceValue[typeOf(pos.board[from])];
    const int captured = pieceValue[typeOf(pos.board[to])];
    if (captured >= mover || isEnPassant(move)) return 1;
    if (pawnAttackSources[enemy][to] & pos.pieces[enemy][Pawn]) return 0;
    if (mover - captured > MinorValue) {
        // Losing more than a minor to a minor's recapture: knights, and the
        // nearest piece on each side along both diagonals.
        if (knightAttacks[to] & pos.pieces[enemy][Knight]) return 0;
        if (bishopReach[to] & pos.pieces[enemy][Bishop]) {
            const PieceCode enemyBishop = makeCode(enemy, Bishop);
            for (int d = 4; d < 8; ++d)
                if (pos.board[nearestFrom(pos, to, d)] == enemyBishop) return 0;
        }
    }
    if (pawnAttackSources[side][to] & pos.pieces[side][Pawn]) return 1;
    return playExchange(pos, move, mover, captured);
}
