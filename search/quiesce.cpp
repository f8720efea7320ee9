// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "search/movepick.h"
#include "search/node.h"
#include "platform/check.h"
#include "search/poll.h"
#include "tablebase/recognizer.h"

// Makes the move and searches the child, with the depth for a child in
// check or the other one. Raises best and alpha; true on a cutoff (best is
// then the cutoff score). An illegal move changes nothing. The child's own
// check state picks its search, also after a move from the check generators:
// a piece that uncovers a line by moving along it gives no check, and the
// evasion search needs a side that is in check.
static bool searchChild(SearchThread& th, Move move, int checkedDepth, int quietDepth, int& alpha, int beta,
                        int& best) {
    Position& pos = th.pos;
    if (!makeSearchMove(th, move)) return false;
    const int v = inCheck(pos) ? -quiesceEvasions(th, -beta, -alpha, checkedDepth)
                               : -quiesce(th, -beta, -alpha, quietDepth);
    unmakeSearchMove(th);
    if (v <= best) return false;
    best = v;
    if (v <= alpha) return false;
    if (v >= beta) return true;
    alpha = v;
    return false;
}

// The current ply's captures or checks, best score first. A move that loses
// material is tried only while qdepth > unsafeFloor, and costs its child
// QuiesceLooseCost (a safe one QuiesceForcingCost) of qdepth. True on a
// cutoff; returns early when stopped.
static bool searchNoisyMoves(SearchThread& th, int qdepth, int unsafeFloor, int& alpha, int beta, int& best) {
    MoveStack& list = th.list;
    const int end = list.first[th.ply + 1];
    for (int i = list.first[th.ply]; i < end; ++i) {
        selectBest(list, i, end);
        const Move move = list.entry[i].move;
        const bool safe = seeNotLosing(th.pos, move) != 0;
        if (searchStopped(th)) return false;
        if (!safe && qdepth <= unsafeFloor) continue;
        const int childDepth = qdepth - (safe ? QuiesceForcingCost : QuiesceLooseCost);
        if (searchChild(th, move, childDepth, childDepth, alpha, beta, best)) return true;
    }
    return false;
}

static void notePly(SearchThread& th, int ply) {
    if (ply >= th.selDepth / OnePly) th.selDepth = OnePly * ply;
}

// Whether a quiescence search may start here: an ordered window and a ply
// with its own stacks.
[[maybe_unused]] static bool quiesceArgumentsAreOk(const SearchThread& th, int alpha, int beta) {
    return alpha < beta && th.ply >= 0 && th.ply < MaxPly - 1;
}

int quiesce(SearchThread& th, int alpha, int beta, int qdepth) {
    ZARN_ASSERT(quiesceArgumentsAreOk(th, alpha, beta) && !inCheck(th.pos));
    Position& pos = th.pos;
    if (pollDue(th)) {
        pollSearchNow(th);
        if (searchStopped(th)) return 0;
    }
    const int ply = th.ply;
    th.pvLength[ply] = ply;
    if (pos.fifty > 3) {
        if (pos.fifty >= FiftyMovePlies) return 0;
        if (isRepetition(pos)) {
            th.nodes++;
            return 0;
        }
    }
    th.nodes++;

    // Not in check: no mate before ply + 2.
    int bound;
    if (mateDistanceCut(matedAt(ply + 2), ply, alpha, beta, &bound)) return bound;
    if (pos.pieceTotal <= TablebaseMaxMen && isRecognizedDraw(pos, DrawRecognition::CallerCountedMen)) return 0;
    notePly(th, ply);
    if (ply >= MaxSearchPly) return 0;

    const int e = evaluate(th);
    if (e > alpha) {
        if (e >= beta) return e;
        alpha = e;
    }
    if (!hasMoveListRoom(th)) return e;

    const bool full = e + HopelessMargin >= alpha;
    int best;
    if (full) {
        best = e;
        genScoredCaptures(th);
    } else {
        best = e + HopelessMargin;
        genScoredPieceCaptures(th);
    }

    if (searchNoisyMoves(th, qdepth, QuiesceUnsafeCaptureFloor, alpha, beta, best)) return best;
    if (searchStopped(th)) return 0;

    if (qdepth >= QuiesceCheckFloor && best < beta) {
        // The check generators write no scores: the selection step orders
        // the checks by whatever the slots hold from the captures and the
        // deeper plies searched before (always initialised memory, since
        // every search thread record starts zeroed).
        if (full)
            genQuietChecks(pos, th.list, ply);
        else
            genChecks(pos, th.list, ply);
        if (searchNoisyMoves(th, qdepth, QuiesceUnsafeCheckFloor, alpha, beta, best)) return best;
        if (searchStopped(th)) return 0;
    }
    return best;
}

// Evasion order: captures first, the most valuable victim (board code, so a
// black victim outranks a white one of the same type) taken by the least
// valuable attacker; then the other evasions in generation order.
static void orderEvasions(SearchThread& th, int first, int end) {
    const Position& pos = th.pos;
    MoveEntry* list = th.list.entry;
    for (int i = first; i < end; ++i) {
        Move m = list[i].move;
        PieceCode victim = pos.board[toSquare(m)];
        list[i].score = isEmpty(victim) ? 0 : U32(256 * victim - pos.board[fromSquare(m)] + 256);
    }
    sortMoves(th.list, first, end);
}

int quiesceEvasions(SearchThread& th, int alpha, int beta, int qdepth) {
    ZARN_ASSERT(quiesceArgumentsAreOk(th, alpha, beta) && inCheck(th.pos));
    Position& pos = th.pos;
    th.nodes++;
    if (pollDue(th)) {
        pollSearchNow(th);
        if (searchStopped(th)) return 0;
    }
    const int ply = th.ply;
    th.pvLength[ply] = ply;
    if (pos.fifty > 3 && isRepetition(pos)) return 0;

    // In check: mate is possible right here.
    int bound;
    if (mateDistanceCut(matedAt(ply), ply, alpha, beta, &bound)) return bound;
    if (pos.pieceTotal <= TablebaseMaxMen && isRecognizedDraw(pos, DrawRecognition::CallerCountedMen)) return 0;
    notePly(th, ply);
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(th)) return evaluate(th);

    genScoredMoves(th);  // in check: the evasions
    const int first = th.list.first[ply];
    const int end = th.list.first[ply + 1];
    // The fifty-move draw, except that a mate on the hundredth ply stands.
    if (pos.fifty > FiftyMovePlies) return 0;
    if (pos.fifty == FiftyMovePlies && listHasLegalMove(pos, th.list, first, end)) return 0;

    orderEvasions(th, first, end);
    int best = matedAt(ply);
    const bool only = end - first == 1;
    const int quietDepth = qdepth - (only ? QuiesceForcingCost : QuiesceLooseCost);
    for (int i = first; i < end; ++i) {
        if (searchStopped(th)) return 0;
        if (searchChild(th, th.list.entry[i].move, qdepth - QuiesceForcingCost, quietDepth, alpha, beta, best))
            return best;
    }
    return best;
}
