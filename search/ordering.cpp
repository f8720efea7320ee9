// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/ordering.h"

#include "search/thread.h"

// Every counter is set to HistoryStart by resetHistory and grows by historyUpdate; the relaxed
// counters let threads share it without a lock.
RelaxedCounter<U32> history[4096];

// Base values for White, rank 8 first, files a to h (index = square ^ 56).
// Rooks have none.
constexpr int pstPawn[64] = {
     0,  0,  0,   0,   0,  0,  0,  0,
     5, 10, 15,  20,  20, 15, 10,  5,
     4,  8, 12,  16,  16, 12,  8,  4,
     3,  6,  9,  12,  12,  9,  6,  3,
     2,  4,  6,   8,   8,  6,  4,  2,
     1,  2,  3,   0,   0,  3,  2,  1,
     0,  0,  0, -16, -20,  0,  0,  0,
     0,  0,  0,   0,   0,  0,  0,  0,
};
constexpr int pstKnight[64] = {
     -7,  -6, -5, -4, -4, -5,  -6,  -7,
     -6,  -4,  0,  2,  2,  0,  -4,  -6,
     -5,   0, 10, 12, 12, 10,   0,  -5,
     -4,   0,  9, 12, 12,  9,   0,  -4,
     -5,   0,  8, 12, 12,  8,   0,  -5,
     -6,   0,  8,  8,  8,  8,   0,  -6,
     -8,  -4,  0,  0,  0,  0,  -4,  -8,
    -10, -10, -8, -8, -8, -8, -10, -10,
};
constexpr int pstBishop[64] = {
    -4, -2, -2, -2, -2, -2, -2, -4,
    -2,  2,  2,  2,  2,  2,  2, -2,
    -2,  2,  6,  8,  8,  6,  2, -2,
    -2,  2,  5,  8,  8,  5,  2, -2,
    -2,  0,  4,  8,  8,  4,  0, -2,
    -2,  0,  3,  4,  4,  3,  0, -2,
    -2,  4,  0,  2,  2,  0,  4, -2,
    -4, -4, -4, -4, -4, -4, -4, -4,
};
constexpr int pstQueen[64] = {
    -6, -3, 0, 0, 0, 0, -3, -6,
    -6,  0, 2, 2, 2, 2,  0, -6,
    -6,  2, 6, 6, 6, 6,  2, -6,
    -6,  2, 5, 8, 8, 5,  2, -6,
    -4,  2, 4, 8, 8, 4,  2, -4,
    -4,  2, 3, 4, 4, 3,  2, -4,
    -4,  0, 2, 2, 2, 2,  0, -4,
     0,  0, 0, 0, 0, 0,  0,  0,
};
constexpr int pstKing[64] = {
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -40, -40, -40, -40, -40, -40, -40, -40,
    -32, -32, -32, -32, -32, -32, -32, -32,
    -16, -16, -16, -16, -16, -16, -16, -16,
     -4,  -6,  -8,  -8,  -8,  -8,  -6,  -4,
     -4,   0,  -4,  -8,  -8,  -8,   0,  -4,
};

// Built at compile time: row type holds White's values, row type + 6 holds Black's; a null base
// (rooks) leaves its rows at 0.
constexpr std::array<int, 12 * 64> orderPst = [] {
    const int* base[6] = {pstPawn, pstKnight, pstBishop, nullptr, pstQueen, pstKing};
    std::array<int, 12 * 64> table{};
    for (int type = Pawn; type <= King; ++type) {
        for (Square s = 0; s < 64; ++s) {
            // The base tables list rank 8 first, so White's square s reads entry s ^ 56; Black
            // reads entry s directly, which is the vertically mirrored square.
            table[type * 64 + s] = base[type] ? base[type][s ^ 56] : 0;
            table[(type + 6) * 64 + s] = base[type] ? base[type][s] : 0;  // the mirror square's value
        }
    }
    return table;
}();

// Only the ply's first two killer slots are checked here, though four are kept; the other two are
// scored like any quiet move.
static U32 quietScore(const SearchThread& th, Move move) {
    const Position& pos = th.pos;
    const std::int32_t id = std::int32_t(move & MoveIdentity);
    if (id == th.killers[th.ply][0]) return KillerScore[0];
    if (id == th.killers[th.ply][1]) return KillerScore[1];
    const Square from = fromSquare(move), to = toSquare(move);
    // The mover's row for its colour; the from-square still holds the piece because the move is
    // not made yet.
    const int row = (typeOf(pos.board[from]) + 6 * pos.side) * 64;
    // A negative piece-square gain wraps in U32 but cancels in the unsigned sum; e.g. history 256
    // and a gain of -8 give 16384 - 8 + 32 = 16408.
    return 64 * history[historyIndex(pos, move)] + U32(orderPst[row + to] - orderPst[row + from]) + 32;
}

U32 generationScore(const SearchThread& th, Move move) {
    const Position& pos = th.pos;
    // For en passant the to-square is empty, which is why the capture branch counts that victim as
    // a pawn instead.
    const int victim = typeOf(pos.board[toSquare(move)]);
    if (isPromotion(move)) {
        // An underpromotion gets the bare band value whether it captures or not.
        if (promotionType(move) != Queen) return CaptureBandScore;
        return isCapture(move) ? CaptureBandScore + U32(8 * victim + 22) : CaptureBandScore + 15;
    }
    if (isCapture(move)) {
        const int attacker = typeOf(pos.board[fromSquare(move)]);
        return CaptureBandScore + U32(8 * (isEnPassant(move) ? int(Pawn) : victim) - attacker + 22);
    }
    return quietScore(th, move);
}

// Overwrites the score of every slot of the current ply's list, whatever it held.
static void scoreList(SearchThread& th) {
    MoveStack& list = th.list;
    const int end = list.first[th.ply + 1];
    for (int i = list.first[th.ply]; i < end; ++i) list.entry[i].score = generationScore(th, list.entry[i].move);
}

// A single pawn push in an evasion list is a block of a sliding check.
static bool isScoredEvasion(Move move) {
    // Double pushes and pawn captures are left out, so only a pawn moving one square onto an empty
    // square qualifies.
    return isPromotion(move) || (isPawnMove(move) && !(move & (CaptureFlag | DoublePushFlag)));
}

void genScoredCaptures(SearchThread& th) {
    genCaptures(th.pos, th.list, th.ply, th.context->promotions);
    scoreList(th);
}

void genScoredPieceCaptures(SearchThread& th) {
    genPieceCaptures(th.pos, th.list, th.ply, th.context->promotions);
    scoreList(th);
}

void genScoredMoves(SearchThread& th) {
    MoveStack& list = th.list;
    // Outside check every generated slot is scored; only the evasion path leaves slots with their
    // old contents.
    if (!inCheck(th.pos)) {
        genAll(th.pos, list, th.ply, th.context->promotions);
        scoreList(th);
        return;
    }
    genEvasions(th.pos, list, th.ply, th.context->promotions);
    const int end = list.first[th.ply + 1];
    for (int i = list.first[th.ply]; i < end; ++i) {
        const Move move = list.entry[i].move;
        // Every slot the condition skips keeps the score it held before this generation.
        if (isScoredEvasion(move)) list.entry[i].score = generationScore(th, move);
    }
}
