// SPDX-License-Identifier: GPL-3.0-or-later
// What every node search shares, the quiescence search included: room in
// the move stack, the evaluation of a thread's position, repetitions, mate
// distance bounds and the test for a legal move. Scores and depths in the
// units of search/values.h.
#pragma once

#include "board/position.h"
#include "eval/evaluate.h"
#include "search/thread.h"
#include "search/values.h"

// Room for one more position's moves in the record's move stack. Nodes
// without room are scored statically instead of overrunning the list.
inline bool hasMoveListRoom(const SearchThread& th) {
    return th.list.first[th.ply] + MaxMovesPerPosition <= MoveListSlots;
}

// The record's position was reached by a null move.
inline bool afterNullMove(const Position& pos) {
    return pos.historyPly > 0 && pos.undo[pos.historyPly - 1].move == NullMove;
}
// The score the null move before the record's position left for it.
inline std::int32_t nullChildSlot(const SearchThread& th) { return th.nullChildEval[th.ply]; }

// The search's evaluation of the record's position: the score its null move
// left for it, else the evaluation with its lazy window, pawn table and last
// result.
inline int evaluate(SearchThread& th) {
    return afterNullMove(th.pos) ? nullChildSlot(th) : evaluate(th.pos, th.eval, th.nodes);
}

// The position occurred before within the reversible plies (low 32 key bits).
bool isRepetition(const Position& pos);
// True when the side to move has at least one legal move. Generates into the
// current ply's list.
bool hasLegalMove(SearchThread& th);

// Narrows the window to the scores a node at `ply` can reach: no lower than
// `lowest` (matedAt(ply) when the side may be mated here, matedAt(ply + 2)
// when it is not in check) and no higher than mateIn(ply + 1) (mate given on
// the next ply). True when that decides the node; *score is then its result.
inline bool mateDistanceCut(int lowest, int ply, int& alpha, int& beta, int* score) {
    if (lowest > alpha) {
        if (lowest >= beta) {
            *score = lowest;
            return true;
        }
        alpha = lowest;
    }
    const int highest = mateIn(ply + 1);
    if (highest < beta) {
        if (highest <= alpha) {
            *score = highest;
            return true;
        }
        beta = highest;
    }
    return false;
}
