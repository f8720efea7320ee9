#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "search/movepick.h"
#include "search/search.h"
#include "search/timeman.h"
#include "tablebase/recognizer.h"

// Makes the move and searches the child, with the depth for a child in
// check or the other one. Raises best and alpha; true on a cutoff (best is
// then the cutoff score). An illegal move changes nothing. The child's own
// check state picks its search, also after a move from the check generators:
// a piece that uncovers a line by moving along it gives no check, and the
// evasion search needs a side that is in check.
static bool searchChild(Position& pos, Move move, int checkedDepth, int quietDepth, int& alpha, int beta,
                        int& best) {
    if (!makeMove(pos, move)) return false;
    const int v = inCheck(pos) ? -quiesceEvasions(pos, -beta, -alpha, checkedDepth)
                               : -quiesce(pos, -beta, -alpha, quietDepth);
    unmakeMove(pos);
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
static bool searchNoisyMoves(Position& pos, int qdepth, int unsafeFloor, int& alpha, int beta, int& best) {
    const int end = pos.firstMove[pos.ply + 1];
    for (int i = pos.firstMove[pos.ply]; i < end; ++i) {
        selectBest(pos, i, end);
        const Move move = pos.moveList[i].move;
        const bool safe = seeNotLosing(pos, move) != 0;
        if (searchStopped(pos)) return false;
        if (!safe && qdepth <= unsafeFloor) continue;
        const int childDepth = qdepth - (safe ? QuiesceForcingCost : QuiesceLooseCost);
        if (searchChild(pos, move, childDepth, childDepth, alpha, beta, best)) return true;
    }
    return false;
}

static void notePly(Position& pos, int ply) {
    if (ply >= pos.selDepth / OnePly) pos.selDepth = OnePly * ply;
}

int quiesce(Position& pos, int alpha, int beta, int qdepth) {
    if (pos.threadNumber == 0 && (pos.nodes & pollMask) == 0) {
        pollSearch();
        if (searchStopped(pos)) return 0;
    }
    const int ply = pos.ply;
    pos.pvLength[ply] = ply;
    if (pos.fifty > 3) {
        if (pos.fifty >= FiftyMovePlies) return 0;
        if (isRepetition(pos)) {
            pos.nodes++;
            return 0;
        }
    }
    pos.nodes++;

    // Not in check: no mate before ply + 2.
    int bound;
    if (mateDistanceCut(matedAt(ply + 2), ply, alpha, beta, &bound)) return bound;
    if (pos.pieceTotal <= TablebaseMaxMen && isRecognizedDraw(pos, DrawRecognition::CallerCountedMen)) return 0;
    notePly(pos, ply);
    if (ply >= MaxSearchPly) return 0;

    const int e = evaluate(pos);
    if (e > alpha) {
        if (e >= beta) return e;
        alpha = e;
    }
    if (!hasMoveListRoom(pos)) return e;

    const bool full = e + HopelessMargin >= alpha;
    int best;
    if (full) {
        best = e;
        genScoredCaptures(pos);
    } else {
        best = e + HopelessMargin;
        genScoredPieceCaptures(pos);
    }

    if (searchNoisyMoves(pos, qdepth, QuiesceUnsafeCaptureFloor, alpha, beta, best)) return best;
    if (searchStopped(pos)) return 0;

    if (qdepth >= QuiesceCheckFloor && best < beta) {
        // The check generators write no scores: the selection step orders
        // the checks by whatever the slots hold from the captures and the
        // deeper plies searched before (always initialised memory, since
        // every position record starts zeroed).
        if (full)
            genQuietChecks(pos);
        else
            genChecks(pos);
        if (searchNoisyMoves(pos, qdepth, QuiesceUnsafeCheckFloor, alpha, beta, best)) return best;
        if (searchStopped(pos)) return 0;
    }
    return best;
}

// Evasion order: captures first, the most valuable victim (board code, so a
// black victim outranks a white one of the same type) taken by the least
// valuable attacker; then the other evasions in generation order.
static void orderEvasions(Position& pos, int first, int end) {
    MoveEntry* list = pos.moveList;
    for (int i = first; i < end; ++i) {
        Move m = list[i].move;
        PieceCode victim = pos.board[toSquare(m)];
        list[i].score = isEmpty(victim) ? 0 : U32(256 * victim - pos.board[fromSquare(m)] + 256);
    }
    sortMoves(pos, first, end);
}

int quiesceEvasions(Position& pos, int alpha, int beta, int qdepth) {
    pos.nodes++;
    if (pos.threadNumber == 0 && (pos.nodes & pollMask) == 0) {
        pollSearch();
        if (searchStopped(pos)) return 0;
    }
    const int ply = pos.ply;
    pos.pvLength[ply] = ply;
    if (pos.fifty > 3 && isRepetition(pos)) return 0;

    // In check: mate is possible right here.
    int bound;
    if (mateDistanceCut(matedAt(ply), ply, alpha, beta, &bound)) return bound;
    if (pos.pieceTotal <= TablebaseMaxMen && isRecognizedDraw(pos, DrawRecognition::CallerCountedMen)) return 0;
    notePly(pos, ply);
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(pos)) return evaluate(pos);

    genScoredMoves(pos);  // in check: the evasions
    const int first = pos.firstMove[ply];
    const int end = pos.firstMove[ply + 1];
    // The fifty-move draw, except that a mate on the hundredth ply stands.
    if (pos.fifty > FiftyMovePlies) return 0;
    if (pos.fifty == FiftyMovePlies && listHasLegalMove(pos, first, end)) return 0;

    orderEvasions(pos, first, end);
    int best = matedAt(ply);
    const bool only = end - first == 1;
    const int quietDepth = qdepth - (only ? QuiesceForcingCost : QuiesceLooseCost);
    for (int i = first; i < end; ++i) {
        if (searchStopped(pos)) return 0;
        if (searchChild(pos, pos.moveList[i].move, qdepth - QuiesceForcingCost, quietDepth, alpha, beta, best))
            return best;
    }
    return best;
}
