#include "search/quiesce.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "search/movepick.h"
#include "search/search.h"
#include "search/timeman.h"

int selDepth = 0;

// Below alpha by more than this (centipawns), pawn captures cannot help.
constexpr int HopelessMargin = 210;

// The best-scored remaining entry, brought to slot i.
static Move selectNext(Position& pos, int i, int end) {
    selectBest(pos, i, end);
    return pos.moveList[i].move;
}

static void notePly(int ply) {
    if (ply >= selDepth / 4) selDepth = 4 * ply;
}

int quiesce(Position& pos, int alpha, int beta, int qdepth) {
    if (pos.threadNumber == 0 && (pos.nodes & pollMask) == 0) {
        pollSearch();
        if (searchStopped(pos)) return 0;
    }
    const int ply = pos.ply;
    pos.pvLength[ply] = ply;
    if (pos.fifty > 3) {
        if (pos.fifty >= 100) return 0;
        if (isRepetition(pos)) {
            pos.nodes++;
            return 0;
        }
    }
    pos.nodes++;

    // Not in check: no mate before ply + 2.
    if (ply - 29998 > alpha) {
        if (ply - 29998 >= beta) return ply - 29998;
        alpha = ply - 29998;
    }
    if (29999 - ply < beta) {
        if (29999 - ply <= alpha) return 29999 - ply;
        beta = 29999 - ply;
    }
    notePly(ply);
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
        genCaptures(pos);
    } else {
        best = e + HopelessMargin;
        genPieceCaptures(pos);
    }

    int end = pos.firstMove[ply + 1];
    for (int i = pos.firstMove[ply]; i < end; ++i) {
        Move move = selectNext(pos, i, end);
        const bool safe = seeNotLosing(pos, move) != 0;
        if (searchStopped(pos)) return 0;
        if (qdepth <= 1 && !safe) continue;
        if (!makeMove(pos, move)) continue;
        const int childDepth = qdepth - (safe ? 1 : 4);
        int v = inCheck(pos) ? -quiesceEvasions(pos, -beta, -alpha, childDepth)
                             : -quiesce(pos, -beta, -alpha, childDepth);
        unmakeMove(pos);
        if (v > best) {
            best = v;
            if (v > alpha) {
                if (v >= beta) return v;
                alpha = v;
            }
        }
    }

    if (qdepth >= 0 && best < beta) {
        if (full)
            genQuietChecks(pos);
        else
            genChecks(pos);
        // The check generators leave the score field alone: start from equal
        // scores so that the order is the generation order, whatever the
        // slots held before.
        end = pos.firstMove[ply + 1];
        for (int i = pos.firstMove[ply]; i < end; ++i) pos.moveList[i].score = 0;
        for (int i = pos.firstMove[ply]; i < end; ++i) {
            Move move = selectNext(pos, i, end);
            const bool safe = seeNotLosing(pos, move) != 0;
            if (searchStopped(pos)) return 0;
            if (qdepth <= 4 && !safe) continue;
            if (!makeMove(pos, move)) continue;
            const int childDepth = qdepth - (safe ? 1 : 4);
            int v = inCheck(pos) ? -quiesceEvasions(pos, -beta, -alpha, childDepth)
                                 : -quiesce(pos, -beta, -alpha, childDepth);
            unmakeMove(pos);
            if (v > best) {
                best = v;
                if (v > alpha) {
                    if (v >= beta) return v;
                    alpha = v;
                }
            }
        }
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

static bool listHasLegalMove(Position& pos, int first, int end) {
    for (int i = first; i < end; ++i) {
        if (makeMove(pos, pos.moveList[i].move)) {
            unmakeMove(pos);
            return true;
        }
    }
    return false;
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
    if (ply - MateScore > alpha) {
        if (ply - MateScore >= beta) return ply - MateScore;
        alpha = ply - MateScore;
    }
    if (29999 - ply < beta) {
        if (29999 - ply <= alpha) return 29999 - ply;
        beta = 29999 - ply;
    }
    notePly(ply);
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(pos)) return evaluate(pos);

    genEvasions(pos);
    const int first = pos.firstMove[ply];
    const int end = pos.firstMove[ply + 1];
    // The fifty-move draw, except that a mate on the hundredth ply stands.
    if (pos.fifty > 100) return 0;
    if (pos.fifty == 100 && listHasLegalMove(pos, first, end)) return 0;

    orderEvasions(pos, first, end);
    int best = ply - MateScore;
    const bool only = end - first == 1;
    for (int i = first; i < end; ++i) {
        if (searchStopped(pos)) return 0;
        if (!makeMove(pos, pos.moveList[i].move)) continue;
        int v = inCheck(pos) ? -quiesceEvasions(pos, -beta, -alpha, qdepth - 1)
                             : -quiesce(pos, -beta, -alpha, only ? qdepth - 1 : qdepth - 4);
        unmakeMove(pos);
        if (v > best) {
            best = v;
            if (v > alpha) {
                if (v >= beta) return v;
                alpha = v;
            }
        }
    }
    return best;
}
