// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry tables, built at compile time, and the attack queries that read a
// position's neighbour table instead of scanning squares.
#include "board/attacks.h"

namespace {

// Rank and file steps of the eight directions, in direction order.
constexpr int directionFileStep[8] = {0, 0, 1, -1, -1, 1, 1, -1};
constexpr int directionRankStep[8] = {1, -1, 0, 0, 1, -1, 1, -1};

// Knight deltas +15, -15, +6, -6, +17, -17, +10, -10 as (file, rank) steps.
constexpr int knightFileStep[8] = {-1, 1, -2, 2, 1, -1, 2, -2};
constexpr int knightRankStep[8] = {2, -2, 1, -1, 2, -2, 1, -1};

constexpr bool onBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }

// The nearest square of an intersection seen from the start of a ray:
// increasing directions (even d) reach their lowest square first.
constexpr int nearestOf(U64 b, int d) { return (d & 1) ? highestSquare(b) : lowestSquare(b); }

// lineSpan for two bounding pieces a (towards increasing squares) and b.
constexpr int lineSpanEntry(const Geometry& g, int a, int b, int line) {
    if (a == NoSquare && b == NoSquare) return (line == 1 || line == 3) ? 7 : 0;
    if (a == NoSquare) {
        switch (line) {
        case 0: return popCount(g.ray[b][NorthWest]) - 1;
        case 2: return popCount(g.ray[b][NorthEast]) - 1;
        case 1: return 6 - rankOf(b);
        default: return 6 - fileOf(b);
        }
    }
    if (b == NoSquare) {
        switch (line) {
        case 0: return popCount(g.ray[a][SouthEast]) - 1;
        case 2: return popCount(g.ray[a][SouthWest]) - 1;
        case 1: return rankOf(a) - 1;
        default: return fileOf(a) - 1;
        }
    }
    if (line == 1) return (a > b ? a - b : b - a) / 8 - 2;
    if (line == 3) return (a > b ? a - b : b - a) - 2;
    int lo = a < b ? a : b, hi = a < b ? b : a;
    int stride = line == 0 ? 7 : 9;
    if (lo < hi && (hi - lo) % stride == 0 && hi != lo + stride) return (hi - lo) / stride - 2;
    return -1;
}

// Square of the king zone first met from t (directions first..7), packed as
// z << 8 | (d * 16 + distance), or -1.
constexpr int kingZoneEntry(const Geometry& g, int k, int t, int first) {
    U64 zone = g.kingAttacks[k];
    for (int d = first; d < 8; ++d) {
        U64 meet = g.ray[t][d] & zone;
        if (meet) return nearestOf(meet, d) << 8 | (d * 16 + chebyshevDistance(t, k));
    }
    return -1;
}

constexpr Geometry buildGeometry() {
    Geometry g{};
    for (int s = 63; s >= 0; --s) {
        g.bitOf[s] = U64(1) << s;
        g.notBitOf[s] = ~g.bitOf[s];
    }
    g.bitOf[NoSquare] = g.notBitOf[NoSquare] = 0;

    for (int s = 0; s < 64; ++s) {
        for (int d = 0; d < 8; ++d) {
            int f = fileOf(s) + directionFileStep[d], r = rankOf(s) + directionRankStep[d];
            g.step[s][d] = onBoard(f, r) ? makeSquare(f, r) : NoSquare;
        }
    }
    for (int s = 0; s < 64; ++s) {
        for (int d = 0; d < 8; ++d) {
            U64 b = 0;
            for (int t = g.step[s][d]; t != NoSquare; t = g.step[t][d]) b |= g.bitOf[t];
            g.ray[s][d] = b;
            g.rayFrom[s][d] = b | g.bitOf[s];
        }
        int count = 0;
        g.knightAttacks[s] = 0;
        for (int i = 0; i < 8; ++i) {
            int f = fileOf(s) + knightFileStep[i], r = rankOf(s) + knightRankStep[i];
            if (!onBoard(f, r)) continue;
            g.knightTargets[s][count++] = makeSquare(f, r);
            g.knightAttacks[s] |= g.bitOf[makeSquare(f, r)];
        }
        for (int i = count; i < 9; ++i) g.knightTargets[s][i] = -1;

        g.kingAttacks[s] = 0;
        for (int d = 0; d < 8; ++d) g.kingAttacks[s] |= g.bitOf[g.step[s][d]];

        // A pawn never stands on rank 1 or 8, so sources are kept to ranks 2..7.
        constexpr U64 pawnRanks = 0x00FFFFFFFFFFFF00ULL;
        g.pawnAttackSources[White][s] = (g.bitOf[g.step[s][SouthWest]] | g.bitOf[g.step[s][SouthEast]]) & pawnRanks;
        g.pawnAttackSources[Black][s] = (g.bitOf[g.step[s][NorthWest]] | g.bitOf[g.step[s][NorthEast]]) & pawnRanks;
    }
    for (int d = 0; d < 8; ++d) g.ray[NoSquare][d] = g.rayFrom[NoSquare][d] = ~U64(0);

    for (int s = 0; s < 64; ++s) {
        g.rookReach[s] = g.ray[s][North] | g.ray[s][South] | g.ray[s][East] | g.ray[s][West];
        g.bishopReach[s] = g.ray[s][NorthWest] | g.ray[s][SouthEast] | g.ray[s][NorthEast] | g.ray[s][SouthWest];
        g.diagonalLength[s][0] = popCount(g.ray[s][NorthWest] | g.ray[s][SouthEast]);
        g.diagonalLength[s][1] = popCount(g.ray[s][NorthEast] | g.ray[s][SouthWest]);
    }

    for (int a = 0; a <= NoSquare; ++a)
        for (int b = 0; b <= NoSquare; ++b)
            for (int line = 0; line < 4; ++line) g.lineSpan[a][b][line] = lineSpanEntry(g, a, b, line);
    g.lineSpan[NoSquare][NoSquare][1] = g.lineSpan[NoSquare][NoSquare][3] = 7;

    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            g.directionTo[a][b] = -1;
            for (int d = 0; d < 8; ++d) {
                if (g.ray[a][d] & g.bitOf[b]) {
                    g.directionTo[a][b] = d;
                    break;
                }
            }
            g.kingZoneAim[a][0][b] = kingZoneEntry(g, a, b, 0);
            g.kingZoneAim[a][1][b] = kingZoneEntry(g, a, b, 4);
        }
    }
    return g;
}

}  // namespace

constexpr Geometry geometry = buildGeometry();

int findAttacker(const Position& pos, Square q, int colour) {
    U64 b = pawnAttackSources[colour][q] & pos.pieces[colour][Pawn];
    if (b) return highestSquare(b);
    b = knightAttacks[q] & pos.pieces[colour][Knight];
    if (b) return highestSquare(b);
    for (int d = 0; d < 8; ++d) {
        int p = pos.neighbour[q][d];
        PieceCode code = pos.board[p];
        if (!isColour(code, colour)) continue;
        int t = typeOf(code);
        if (t == Queen || t == (d < 4 ? Rook : Bishop)) return p;
        if (t == King && p == step[q][d]) return p;
    }
    return NoSquare;
}

int countAttackers(const Position& pos, Square q, int colour) {
    int count = 0;
    // A pawn's attack line continues through it: a bishop or queen behind it
    // joins the exchange once the pawn has captured.
    const int pawnDirs[2] = {colour == Black ? NorthWest : SouthWest, colour == Black ? NorthEast : SouthEast};
    for (int d : pawnDirs) {
        int p = step[q][d];
        if (pos.board[p] != makeCode(colour, Pawn)) continue;
        ++count;
        for (p = pos.neighbour[p][d]; p != NoSquare; p = pos.neighbour[p][d]) {
            PieceCode code = pos.board[p];
            if (!isColour(code, colour) || (typeOf(code) != Bishop && typeOf(code) != Queen)) break;
            ++count;
        }
    }
    count += popCount(knightAttacks[q] & pos.pieces[colour][Knight]);
    for (int d = 0; d < 8; ++d) {
        int p = pos.neighbour[q][d];
        PieceCode code = pos.board[p];
        if (slidesAlong(code, colour, d)) {
            do {
                ++count;
                p = pos.neighbour[p][d];
            } while (p != NoSquare && slidesAlong(pos.board[p], colour, d));
        } else if (code == makeCode(colour, King) && p == step[q][d]) {
            ++count;
        }
    }
    return count;
}

bool squareAttacked(const Position& pos, Square q, int colour) {
    if (pawnAttackSources[colour][q] & pos.pieces[colour][Pawn]) return true;
    if (knightAttacks[q] & pos.pieces[colour][Knight]) return true;
    if (kingAttacks[q] & pos.pieces[colour][King]) return true;
    // A line is searched only when a slider that moves along it stands
    // somewhere on its ray from q; the nearest piece there must be one.
    const U64 queens = pos.pieces[colour][Queen];
    const U64 sliders[2] = {pos.pieces[colour][Rook] | queens, pos.pieces[colour][Bishop] | queens};
    for (int d = 0; d < 8; ++d) {
        const U64 along = sliders[d >> 2];
        if (!(ray[q][d] & along)) continue;
        if (bitOf[nearestAlong(pos, q, d)] & along) return true;
    }
    return false;
}

bool firstPieceAlong(const Position& pos, Square s, int d, int colour, int type) {
    int p = step[s][d];
    while (p != NoSquare && isEmpty(pos.board[p])) p = step[p][d];
    if (p == NoSquare) return false;
    PieceCode code = pos.board[p];
    return isColour(code, colour) && (typeOf(code) == type || typeOf(code) == Queen);
}
