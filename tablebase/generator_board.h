// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's own compact board: at most TablebaseMaxMen men in a short
// list, no castling, no move stack. Retrograde analysis makes and takes back
// moves of every position of a table on it, and a list of five men is cheaper
// to copy and to scan than the engine's Position. Its moves must be exactly
// the chess moves of board/: tests/tablebase/generator_board_test.cpp holds
// them to that.
#pragma once

#include "board/attacks.h"
#include "platform/check.h"
#include "tablebase/index.h"
#include "tablebase/max_men.h"

namespace tbgen {

// Men in any order; `men` of the slots are in use.
struct Board {
    int men;
    int sq[TablebaseMaxMen];      // a1 = 0
    int colour[TablebaseMaxMen];  // 0 the table's first side, whose pawns move up
    int type[TablebaseMaxMen];    // Pawn .. King
    int stm;                      // colour to move
    U64 occ;                      // every man's square
};

// Squares a bishop, rook or queen (type) on s attacks, occ blocking.
inline U64 sliderAttacks(int s, int type, U64 occ) {
    U64 a = 0;
    const int first = type == Bishop ? 4 : 0, last = type == Rook ? 3 : 7;
    for (int d = first; d <= last; ++d) {
        U64 r = ray[s][d];
        U64 block = r & occ;
        if (block) r &= ~ray[(d & 1) ? highestSquare(block) : lowestSquare(block)][d];
        a |= r;
    }
    return a;
}

// The two squares a pawn of colour 0 (moving up) or 1 attacks.
inline U64 pawnAttacks(int colour, int s) {
    const int ahead = colour == 0 ? s + 8 : s - 8;
    if (ahead < 0 || ahead > 63) return 0;
    U64 a = 0;
    if (fileOf(s) > 0) a |= bitOf[ahead - 1];
    if (fileOf(s) < 7) a |= bitOf[ahead + 1];
    return a;
}

inline U64 attacksOf(const Board& b, int i) {
    const int s = b.sq[i];
    switch (b.type[i]) {
    case Pawn: return pawnAttacks(b.colour[i], s);
    case Knight: return knightAttacks[s];
    case King: return kingAttacks[s];
    default: return sliderAttacks(s, b.type[i], b.occ);
    }
}

inline bool attackedBy(const Board& b, int square, int colour) {
    for (int i = 0; i < b.men; ++i)
        if (b.colour[i] == colour && (attacksOf(b, i) & bitOf[square])) return true;
    return false;
}

inline int kingOf(const Board& b, int colour) {
    for (int i = 0; i < b.men; ++i)
        if (b.colour[i] == colour && b.type[i] == King) return b.sq[i];
    return 64;
}

inline bool inCheck(const Board& b) { return attackedBy(b, kingOf(b, b.stm), b.stm ^ 1); }

inline void recomputeOccupancy(Board& b) {
    b.occ = 0;
    for (int i = 0; i < b.men; ++i) b.occ |= bitOf[b.sq[i]];
}

// The board of the men on `squares`, one per slot of the layout.
inline Board boardOf(const TbLayout& layout, const int* squares, int stm) {
    ZARN_ASSERT(layout.men <= TablebaseMaxMen);
    Board b{};
    b.men = layout.men;
    for (int i = 0; i < b.men; ++i) {
        b.sq[i] = squares[i];
        b.colour[i] = layout.colour[i];
        b.type[i] = layout.type[i];
    }
    b.stm = stm;
    recomputeOccupancy(b);
    return b;
}

// A move's result: the board after it, whether the material changed (a
// capture or a promotion) and, after a double step, the square passed.
struct Child {
    Board board;
    bool changed;
    bool enPassant;
    int passed;  // -1 unless a pawn moved two squares
};

// Calls visit(child) for every legal move of the side to move; `ep` is a
// square an en-passant capture may go to (-1 none).
template <class Visit>
void forEachChild(const Board& b, int ep, Visit&& visit) {
    const int c = b.stm;
    U64 own = 0;
    for (int i = 0; i < b.men; ++i)
        if (b.colour[i] == c) own |= bitOf[b.sq[i]];
    const int up = c == 0 ? 8 : -8;
    auto emit = [&](int i, int to, int promotion, int captured, int passed, bool enPassant) {
        Child ch;
        Board& n = ch.board;
        n = b;
        int mover = i;
        if (captured >= 0) {
            for (int j = captured; j + 1 < n.men; ++j) {
                n.sq[j] = n.sq[j + 1];
                n.colour[j] = n.colour[j + 1];
                n.type[j] = n.type[j + 1];
            }
            n.men--;
            if (captured < i) mover--;
        }
        n.sq[mover] = to;
        if (promotion >= 0) n.type[mover] = promotion;
        n.stm = c ^ 1;
        recomputeOccupancy(n);
        if (attackedBy(n, kingOf(n, c), c ^ 1)) return;
        ch.changed = captured >= 0 || promotion >= 0;
        ch.enPassant = enPassant;
        ch.passed = passed;
        visit(ch);
    };
    auto pieceAt = [&](int s) {
        for (int j = 0; j < b.men; ++j)
            if (b.sq[j] == s) return j;
        return -1;
    };
    auto pawnTo = [&](int i, int to, int captured, int passed) {
        if (rankOf(to) == 0 || rankOf(to) == 7) {
            for (int t = Queen; t >= Knight; --t) emit(i, to, t, captured, -1, false);
        } else {
            emit(i, to, -1, captured, passed, false);
        }
    };
    for (int i = 0; i < b.men; ++i) {
        if (b.colour[i] != c) continue;
        const int s = b.sq[i];
        if (b.type[i] == Pawn) {
            const int one = s + up;
            if (!(b.occ & bitOf[one])) {
                pawnTo(i, one, -1, -1);
                const int startRank = c == 0 ? 1 : 6;
                if (rankOf(s) == startRank && !(b.occ & bitOf[one + up])) pawnTo(i, one + up, -1, one);
            }
            U64 caps = attacksOf(b, i);
            for (; caps; caps = clearLowest(caps)) {
                const int to = lowestSquare(caps);
                if (b.occ & bitOf[to]) {
                    if (!(own & bitOf[to])) pawnTo(i, to, pieceAt(to), -1);
                } else if (to == ep) {
                    const int victim = pieceAt(to - up);
                    if (victim >= 0 && b.type[victim] == Pawn && b.colour[victim] != c)
                        emit(i, to, -1, victim, -1, true);
                }
            }
            continue;
        }
        for (U64 targets = attacksOf(b, i) & ~own; targets; targets = clearLowest(targets)) {
            const int to = lowestSquare(targets);
            emit(i, to, -1, (b.occ & bitOf[to]) ? pieceAt(to) : -1, -1, false);
        }
    }
}

// Calls visit(board) for every position from which a move that neither
// captures nor promotes leads to `p`, its side not to move left out of check.
template <class Visit>
void forEachParent(const Board& p, Visit&& visit) {
    const int m = p.stm ^ 1;  // the side that just moved
    const int victimKing = kingOf(p, p.stm);
    auto tryFrom = [&](int i, int from) {
        Board q = p;
        q.sq[i] = from;
        q.stm = m;
        recomputeOccupancy(q);
        if (!attackedBy(q, victimKing, m)) visit(q);
    };
    for (int i = 0; i < p.men; ++i) {
        if (p.colour[i] != m) continue;
        const int s = p.sq[i];
        if (p.type[i] == Pawn) {
            const int back = m == 0 ? -8 : 8;
            const int one = s + back;
            if (p.occ & bitOf[one]) continue;
            if (rankOf(one) != (m == 0 ? 0 : 7)) tryFrom(i, one);
            if (rankOf(s) == (m == 0 ? 3 : 4) && !(p.occ & bitOf[one + back])) tryFrom(i, one + back);
            continue;
        }
        for (U64 from = attacksOf(p, i) & ~p.occ; from; from = clearLowest(from)) tryFrom(i, lowestSquare(from));
    }
}

}  // namespace tbgen
