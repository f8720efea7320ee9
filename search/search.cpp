// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "platform/check.h"
#include "search/movepick.h"
#include "search/parallel.h"
#include "search/poll.h"
#include "search/quiesce.h"
#include "search/tablebase_step.h"
#include "search/tt.h"

// What every node search asserts on entry: an ordered window of scores a
// search can return, a depth in range and a ply with its own stacks.
[[maybe_unused]] static bool nodeArgumentsAreOk(const SearchThread& th, int alpha, int beta, int depth) {
    return alpha < beta && alpha >= -MateScore && beta <= MateScore && depth >= 0 &&
           depth <= iterationDepth(MaxDepthPlies) + OnePly && th.ply >= 0 && th.ply < MaxPly - 1;
}

// The node's principal variation becomes the move followed by the child's.
static void extendPv(SearchThread& th, Move move) {
    const int ply = th.ply;
    const int childLength = th.pvLength[ply + 1];
    th.pv[ply][ply] = move;
    for (int i = ply + 1; i < childLength; ++i) th.pv[ply][i] = th.pv[ply + 1][i];
    th.pvLength[ply] = childLength > ply + 1 ? childLength : ply + 1;
}

// A zero-window node's result for a move: raises best, and on a fail high
// takes the move and the child's line as the node's principal variation.
static bool failsHigh(SearchThread& th, Move move, int v, int beta, int& best, Move& bestMove) {
    if (v <= best) return false;
    best = v;
    if (v < beta) return false;
    extendPv(th, move);
    bestMove = move;
    return true;
}

static bool isSeventhRankPawnMove(const Position& pos, Move move) {
    if (!isPawnMove(move)) return false;
    int rank = rankOf(toSquare(move));
    return pos.side == White ? rank == 6 : rank == 1;
}

// A quiet move that takes back the side's own previous quiet move. Only
// looked at once a positive score is in hand and at least two reversible
// plies were played.
static bool reversesOwnMove(const Position& pos, Move move, int best) {
    if (best <= 0 || pos.fifty <= 1 || pos.historyPly < 2 || (move & CaptureOrPromotion)) return false;
    Move previous = pos.undo[pos.historyPly - 2].move;
    if (previous & CaptureOrPromotion) return false;
    return fromSquare(move) == toSquare(previous) && toSquare(move) == fromSquare(previous);
}

bool hasNullMoveMaterial(const Position& pos) {
    const std::int32_t* count = pos.pieceCount[pos.side];
    return count[Rook] + count[Queen] > 0 || count[Knight] + count[Bishop] >= 2;
}

// Late-move pruning of a made quiet move that gives no check: in the quiet
// stage, after enough moves (Smart: a fixed number; Normal: fewer at
// expected cut nodes), when the child's static score leaves the node below
// beta even with the margin. n = moves handed out before this one.
static bool lateMovePruned(SearchThread& th, int n, int stage, int margin, int base, int beta) {
    const int pruneAfter = th.context->smartPruning ? SmartPruneAfter : NormalPruneBudget - base;
    return n > pruneAfter && stage == PickQuiets && margin - evaluate(th) < beta;
}

// A PV node extends (searches at the node's own depth) a pawn move to the
// seventh rank and a recapture after the opponent's previous move gained
// material. Decided before the move is made.
static bool pvMoveExtends(const Position& pos, Move move, Move previous, bool previousGained) {
    if (isSeventhRankPawnMove(pos, move)) return true;
    return previous != 0 && toSquare(move) == toSquare(previous) && previousGained;
}

// ---- Drawing a node's moves -----------------------------------------------
//
// A node's move loop runs either for the node itself or for a helper of it
// after the node split. Either way its moves come from the node's owner:
// the picker at the node's ply, or the evasion list of an in-check node
// (from nextIndex on). The node's count of moves handed out, which the late
// moves rules read, lives in the node's state: the node's own while it runs
// alone, the split point's, under its lock, once helpers share it.

// A move made on the searching record, with what the node kind needs of it.
struct TakenMove {
    Move move = 0;         // 0 when the node has no move left for this record
    int n = 0;             // moves handed out before it
    int stage = 0;         // zero-window nodes: the picker stage that gave it
    bool extends = false;  // PV nodes: searched at the node's own depth
};

static Move drawMove(SearchThread& owner, SplitState& node) {
    if (node.nodeType != SplitCheck) return nextMove(owner);
    if (node.nextIndex >= owner.list.first[owner.ply + 1]) return 0;
    return owner.list.entry[node.nextIndex++].move;
}

// The node's next move, made on th: the reversal rule on th's best, illegal
// moves skipped and, at a zero-window node, late moves pruned.
static TakenMove takeMove(SearchThread& th, SearchThread& owner, SplitState& node, int best) {
    Position& pos = th.pos;
    const bool previousGained = -(node.eval + node.parentEval) > RecaptureGain;
    for (;;) {
        Move move = drawMove(owner, node);
        if (move == 0) return {};
        if (reversesOwnMove(pos, move, best)) {
            const Move next = drawMove(owner, node);
            if (next == 0) {
                if (node.movesSearched > 0) return {};
            } else {
                move = next;
                node.movesSearched++;
            }
        }
        const bool extends = node.nodeType == SplitPV && pvMoveExtends(pos, move, node.previousMove, previousGained);
        // The stage that gave the move, read at the node's ply before the move is made.
        const int stage = node.nodeType == SplitZW ? owner.pickers[owner.ply].stage : 0;
        if (!makeSearchMove(th, move)) continue;
        if (node.nodeType == SplitZW) {
            // Only children that search (not the quiescence search) probe the table.
            if (node.depth >= 2 * OnePly || inCheck(pos)) ttPrefetch(pos);
            if (!inCheck(pos) &&
                lateMovePruned(th, node.movesSearched, stage, node.lateMoveMargin, node.lateBase, node.beta)) {
                unmakeSearchMove(th);
                continue;
            }
        }
        return {move, node.movesSearched++, stage, extends};
    }
}

// Where a move loop takes its moves: its own node, or the split node it
// helps (under that node's lock).
struct MoveSource {
    SearchThread& owner;
    SplitState& counts;
    SplitPoint* split;  // null in the node's own loop
};

static MoveSource ownMoves(SearchThread& th, SplitState& node) { return {th, node, nullptr}; }
static MoveSource splitMoves(SplitPoint& sp) { return {*sp.owner, sp.state, &sp}; }

static TakenMove takeMove(SearchThread& th, MoveSource& source, int best) {
    if (!source.split) return takeMove(th, source.owner, source.counts, best);
    SpinGuard hold(source.split->lock);
    return takeMove(th, source.owner, source.counts, best);
}

// ---- Searching one made move ----------------------------------------------

// A made move of a zero-window node not in check: the check extension, or a
// late-move reduction re-searched at full depth when it fails high. n =
// moves handed out before this one, stage = the picker stage that gave it,
// e = the node's static evaluation. The caller checks the stop flag.
static int searchZWMove(SearchThread& th, int alpha, int beta, int depth, int flags, int e, int n, int base,
                        int stage) {
    // Half-ply check extension.
    if (inCheck(th.pos)) return -searchCheck(th, -beta, -alpha, depth - OnePly + HalfPly, flags ^ NodeFlags);
    const int late = base + n;
    if (depth >= LmrMinDepth && stage >= PickKillers + 2 && stage <= PickQuiets && late >= LmrLateMoves) {
        int r = 2 * base;
        if (th.context->smartPruning) {
            if (n >= SmartLmrMoves && -(evaluate(th) + e) < -SmartLmrDrop) r += HalfPly;
        } else if (n >= NormalLmrMoves) {
            r += HalfPly;
        }
        const int d = depth - OnePly - r;
        int v = d < OnePly ? -quiesce(th, -beta, -alpha, QuiesceDepthPlain)
                           : -searchZW(th, -beta, -alpha, d, flags ^ NodeFlags);
        if (v >= beta && !searchStopped(th))
            v = -searchZW(th, -beta, -alpha, depth - OnePly, (flags ^ CutNode) & ~AllowIID);
        return v;
    }
    return depth - OnePly < OnePly ? -quiesce(th, -beta, -alpha, QuiesceDepthPlain)
                                   : -searchZW(th, -beta, -alpha, depth - OnePly, flags ^ NodeFlags);
}

// A made evasion of an in-check node: extended when it gives check or is
// the only one (single), reduced a ply from the third on when it gives none,
// and re-searched unreduced when that fails high. n = moves handed out before.
static int searchCheckMove(SearchThread& th, int alpha, int beta, int depth, int flags, int n, bool single) {
    const bool givesCheck = inCheck(th.pos);
    int d = depth - OnePly;
    if (givesCheck || single) d += HalfPly;
    const bool reduced = depth >= EvasionReduceDepth && n >= EvasionReduceAfter && !givesCheck;
    if (reduced) d -= OnePly;
    if (d >= OnePly) ttPrefetch(th.pos);

    int v;
    if (d < OnePly)
        v = givesCheck ? -quiesceEvasions(th, -beta, -alpha, QuiesceDepthPlain)
                       : -quiesce(th, -beta, -alpha, QuiesceDepthPlain);
    else
        v = givesCheck ? -searchCheck(th, -beta, -alpha, d, flags ^ NodeFlags)
                       : -searchZW(th, -beta, -alpha, d, flags ^ NodeFlags);
    if (reduced && v >= beta && !searchStopped(th))
        v = -searchZW(th, -beta, -alpha, d + OnePly, (flags ^ CutNode) & ~AllowIID);
    return v;
}

// A made move of a PV node after its first: a zero-window probe at child
// depth nd, re-searched with the open window when it beats alpha.
static int searchPVLaterMove(SearchThread& th, int alpha, int beta, int nd, int e) {
    if (nd < OnePly) {
        int v = -quiesce(th, -alpha - 1, -alpha, QuiesceDepthProbe);
        if (v > alpha && !searchStopped(th)) v = -quiesce(th, -beta, -alpha, QuiesceDepthPV);
        return v;
    }
    int v = inCheck(th.pos) ? -searchCheck(th, -alpha - 1, -alpha, nd, NodeFlags)
                            : -searchZW(th, -alpha - 1, -alpha, nd, NodeFlags);
    if (v > alpha && !searchStopped(th)) v = -searchPV(th, -beta, -alpha, nd, e);
    return v;
}

// ---- The move loops --------------------------------------------------------

enum class LoopEnd { Done, Stopped };

// Split points are offered at three plies and more while a thread is idle.
static bool splitWanted(int depth) { return depth >= SplitDepth && idleSearchThreads() > 0; }

enum class SplitResult { NotSplit, Split, Stopped };

// Hands the node's remaining moves to idle threads. After a split the node
// takes the merged best score and, when it beats the node's alpha, its move;
// the main thread polls once more before the node goes on.
static SplitResult offerSplit(SearchThread& th, SplitState& node) {
    th.split.state = node;
    if (!split(th)) return SplitResult::NotSplit;
    if (!searchStopped(th)) pollSearchNow(th);
    if (searchStopped(th)) return SplitResult::Stopped;
    if (th.split.state.best > node.best) {
        node.best = th.split.state.best;
        if (node.best > node.alpha) node.bestMove = th.split.state.bestMove;
    }
    return SplitResult::Split;
}

// After a move of the node's own loop: the split offer. True when the loop ends.
static bool splitEndsLoop(SearchThread& th, SplitState& node, LoopEnd& end) {
    if (!splitWanted(node.depth)) return false;
    const SplitResult r = offerSplit(th, node);
    if (r == SplitResult::Stopped) end = LoopEnd::Stopped;
    return r != SplitResult::NotSplit;
}

// The moves of a zero-window node, for the node itself (split null) or a
// helper of the split node: from the picker when the side to move is not in
// check, from the ordered evasion list when it is. node holds the searching
// record's window, flags, best and best move. single: the node's only
// evasion at an expected cut node (its own loop only).
static LoopEnd zeroWindowMoves(SearchThread& th, SplitState& node, SplitPoint* sp, bool single) {
    MoveSource source = sp ? splitMoves(*sp) : ownMoves(th, node);
    LoopEnd end = LoopEnd::Done;
    for (;;) {
        const TakenMove m = takeMove(th, source, node.best);
        if (m.move == 0) break;
        const int v = node.nodeType == SplitCheck
                          ? searchCheckMove(th, node.alpha, node.beta, node.depth, node.flags, m.n, single)
                          : searchZWMove(th, node.alpha, node.beta, node.depth, node.flags, node.eval, m.n,
                                         node.lateBase, m.stage);
        unmakeSearchMove(th);
        if (searchStopped(th)) return LoopEnd::Stopped;
        Move bestMove = Move(node.bestMove);
        const bool cut = failsHigh(th, m.move, v, node.beta, node.best, bestMove);
        node.bestMove = std::int32_t(bestMove);
        if (cut) {
            if (sp) stopSplitSiblings(*sp, th);
            break;
        }
        node.flags &= ~AllowIID;
        if (!sp && splitEndsLoop(th, node, end)) break;
    }
    return end;
}

// The moves of a PV node: the first with the open window, the others by a
// zero-window probe first. single: the node's only evasion (its own loop).
static LoopEnd pvMoves(SearchThread& th, SplitState& node, SplitPoint* sp, bool single) {
    MoveSource source = sp ? splitMoves(*sp) : ownMoves(th, node);
    LoopEnd end = LoopEnd::Done;
    for (;;) {
        const TakenMove m = takeMove(th, source, node.best);
        if (m.move == 0) break;
        const int nd = inCheck(th.pos) || single || m.extends ? node.depth : node.depth - OnePly;
        if (nd >= OnePly) ttPrefetch(th.pos);

        int v;
        if (m.n == 0)
            v = nd < OnePly ? -quiesce(th, -node.beta, -node.alpha, QuiesceDepthPV)
                            : -searchPV(th, -node.beta, -node.alpha, nd, node.eval);
        else
            v = searchPVLaterMove(th, node.alpha, node.beta, nd, node.eval);
        unmakeSearchMove(th);
        if (searchStopped(th)) return LoopEnd::Stopped;

        if (v > node.best) {
            node.best = v;
            if (v > node.alpha) {
                node.alpha = v;
                node.bestMove = std::int32_t(m.move);
                extendPv(th, m.move);
                if (v >= node.beta) {
                    if (sp) stopSplitSiblings(*sp, th);
                    break;
                }
            }
        }
        if (!sp && splitEndsLoop(th, node, end)) break;
    }
    return end;
}

void searchSplit(SearchThread& th) {
    SplitPoint& sp = *th.parent;
    // The node as it split; merges into the split point later do not reach
    // this copy. The helper searches with its own window and best from here.
    SplitState node = th.task;
    node.bestMove = 0;
    const LoopEnd end =
        node.nodeType == SplitPV ? pvMoves(th, node, &sp, false) : zeroWindowMoves(th, node, &sp, false);
    th.task.best = end == LoopEnd::Stopped ? 0 : node.best;
    th.task.bestMove = end == LoopEnd::Stopped ? 0 : node.bestMove;
}

// ---- The node searches -----------------------------------------------------

int searchZW(SearchThread& th, int alpha, int beta, int depth, int flags) {
    ZARN_ASSERT(nodeArgumentsAreOk(th, alpha, beta, depth) && !inCheck(th.pos));
    Position& pos = th.pos;
    const int ply = th.ply;
    th.pvLength[ply] = ply;
    pollIfDue(th);
    if (searchStopped(th)) return 0;
    if (pos.fifty >= FiftyMovePlies) return 0;
    if (isRepetition(pos)) {
        th.nodes++;
        return 0;
    }
    th.nodes++;

    // Not in check: the side cannot be mated before ply + 2.
    int bound;
    if (mateDistanceCut(matedAt(ply + 2), ply, alpha, beta, &bound)) return bound;
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(th)) return evaluate(th);

    int ttScore = 0, upperDepth = 0;
    Move hashMove = 0;
    if (ttProbeBounds(pos, ply, depth, beta, &ttScore, &hashMove, &upperDepth)) {
        // A Chess960 castling may land on its own rook's or king's square.
        if (ttScore >= beta && hashMove && isColour(pos.board[fromSquare(hashMove)], pos.side) &&
            (isCastling(hashMove) || !isColour(pos.board[toSquare(hashMove)], pos.side))) {
            th.pv[ply][ply] = completeMove(pos, hashMove);
            th.pvLength[ply] = ply + 1;
        }
        return ttScore;
    }
    int settled;
    if (pos.pieceTotal <= TablebaseMaxMen && tablebaseStep(th, depth, settled)) return settled;

    const int e = evaluate(th);
    const int plies = depth / OnePly;
    const bool cutNode = (flags & CutNode) != 0;
    const std::array<int, 8>& razorMargin = th.context->razorMargin;

    // Reverse futility: a position far enough above beta at the horizon.
    if (depth <= ReverseFutilityDepth && e - ReverseFutilityMargin >= beta) return e;

    // Razoring: well below beta near the horizon, let the quiescence search decide.
    if (depth <= RazorDepth && e + razorMargin[plies] < beta) {
        int v = quiesce(th, alpha, beta, cutNode ? QuiesceDepthPlain : plies + 1);
        if (searchStopped(th)) return 0;
        if (v < beta) return v > e + razorMargin[plies] ? v : e + razorMargin[plies];
        if (depth <= (cutNode ? RazorTrustDepthCut : RazorTrustDepth)) return v;
    }

    // Null move with a three-ply reduction; the child reuses NullMoveTempo - e
    // as its evaluation. The child's list starts where this node's would.
    if (e - NullMoveTempo >= beta && hasNullMoveMaterial(pos)) {
        clearPlyList(th.list, ply);
        makeSearchNullMove(th, NullMoveTempo - e);
        int d = depth - OnePly - NullMoveReduction;
        if (d >= OnePly) ttPrefetch(pos);  // the quiescence search does not probe
        int v = d < OnePly ? -quiesce(th, -beta, -beta + 1, QuiesceDepthPlain)
                           : -searchZW(th, -beta, -beta + 1, d, (flags ^ CutNode) | AllowIID);
        unmakeSearchMove(th);
        if (searchStopped(th)) return 0;
        if (v >= beta) {
            ttStoreLower(pos, depth, 0, ttScoreToStore(v, ply));
            return v;
        }
    }

    // Internal iterative deepening finds a move to try first.
    if (depth >= IIDMinDepth && !hashMove && depth > upperDepth + IIDUpperGap && (flags & AllowIID) &&
        (e >= beta || depth >= IIDAnyScoreDepth)) {
        int v = searchZW(th, alpha, beta, depth - IIDReduction, flags);
        if (searchStopped(th)) return 0;
        if (v > alpha && th.pvLength[ply] > ply) hashMove = th.pv[ply][ply] & MoveIdentity;
    }

    SplitState node = {.nodeType = SplitZW, .depth = depth, .alpha = alpha, .beta = beta, .flags = flags,
                       .best = NoScore, .eval = e,
                       .lateMoveMargin = lateMoveMargin[plies < 7 ? plies : 7],  // 7 stands for 7 plies and more
                       .lateBase = cutNode ? LateBaseCutNode : LateBase};
    pickerStart(th, hashMove);
    if (zeroWindowMoves(th, node, nullptr, false) == LoopEnd::Stopped) return 0;

    const int best = node.best;
    const Move bestMove = Move(node.bestMove);
    if (best == NoScore) return 0;  // no legal move: stalemate

    if (bestMove == 0) {
        ttStoreUpper(pos, depth, ttScoreToStore(best, ply));
    } else {
        ttStoreLower(pos, depth, bestMove, ttScoreToStore(best, ply));
        if (!(bestMove & CaptureOrPromotion)) {
            historyUpdate(pos, bestMove, depth);
            killerUpdate(th, bestMove);
        }
    }
    return best;
}

int searchCheck(SearchThread& th, int alpha, int beta, int depth, int flags) {
    ZARN_ASSERT(nodeArgumentsAreOk(th, alpha, beta, depth) && inCheck(th.pos));
    Position& pos = th.pos;
    const int ply = th.ply;
    th.pvLength[ply] = ply;
    th.nodes++;
    pollIfDue(th);
    if (searchStopped(th)) return 0;
    if (pos.fifty >= FiftyMovePlies) {
        if (pos.fifty == FiftyMovePlies && !hasLegalMove(th)) return matedAt(ply);
        return 0;
    }
    if (isRepetition(pos)) return 0;

    int bound;
    if (mateDistanceCut(matedAt(ply), ply, alpha, beta, &bound)) return bound;
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(th)) return evaluate(th);

    int ttScore = 0;
    Move hashMove = 0;
    if (ttProbeBounds(pos, ply, depth, beta, &ttScore, &hashMove)) return ttScore;
    int settled;
    if (pos.pieceTotal <= TablebaseMaxMen && tablebaseStep(th, depth, settled)) return settled;

    genScoredMoves(th);  // in check: the evasions
    const int first = th.list.first[ply];
    const int end = th.list.first[ply + 1];
    const bool single = end - first == 1 && (flags & CutNode);
    orderMoveList(th, hashMove);

    SplitState node = {.nodeType = SplitCheck, .depth = depth, .alpha = alpha, .beta = beta, .flags = flags,
                       .best = matedAt(ply), .nextIndex = first};
    if (zeroWindowMoves(th, node, nullptr, single) == LoopEnd::Stopped) return 0;

    const int best = node.best;
    const Move bestMove = Move(node.bestMove);
    if (bestMove == 0)
        ttStoreUpper(pos, depth, ttScoreToStore(best, ply));
    else
        ttStoreLower(pos, depth, bestMove, ttScoreToStore(best, ply));
    return best;
}

int searchPV(SearchThread& th, int alpha, int beta, int depth, int parentEval) {
    ZARN_ASSERT(nodeArgumentsAreOk(th, alpha, beta, depth));
    Position& pos = th.pos;
    const int ply = th.ply;
    const int* drawScore = th.context->drawScore;
    th.pvLength[ply] = ply;
    const bool checked = inCheck(pos);
    if (pos.fifty >= FiftyMovePlies) {
        if (pos.fifty == FiftyMovePlies && checked && !hasLegalMove(th)) return matedAt(ply);
        return drawScore[pos.side];
    }
    if (isRepetition(pos)) {
        th.nodes++;
        return drawScore[pos.side];
    }
    th.nodes++;
    pollIfDue(th);
    if (searchStopped(th)) return 0;

    int bound;
    if (mateDistanceCut(checked ? matedAt(ply) : matedAt(ply + 2), ply, alpha, beta, &bound)) return bound;
    int settled;
    if (pos.pieceTotal <= TablebaseMaxMen && tablebaseStep(th, depth, settled))
        return settled == 0 ? drawScore[pos.side] : settled;
    if (ply >= MaxSearchPly) return drawScore[pos.side];
    if (!hasMoveListRoom(th)) return evaluate(th);

    Move hashMove = ttProbeMove(pos);
    const int e = evaluate(th);

    if (depth >= PvIIDMinDepth && !hashMove) {
        int v = searchPV(th, alpha, beta, depth - OnePly, parentEval);
        if (searchStopped(th)) return 0;
        if (v > alpha && th.pvLength[ply] > ply) hashMove = th.pv[ply][ply] & MoveIdentity;
    }

    bool single = false;
    if (checked) {
        genScoredMoves(th);  // in check: the evasions
        single = th.list.first[ply + 1] - th.list.first[ply] == 1;
        orderMoveList(th, hashMove);
        pickerStartSorted(th);
    } else {
        pickerStart(th, hashMove);
    }

    SplitState node = {.nodeType = SplitPV, .depth = depth, .alpha = alpha, .beta = beta, .best = NoScore,
                       .eval = e, .parentEval = parentEval,
                       .previousMove = pos.historyPly > 0 ? pos.undo[pos.historyPly - 1].move : 0};
    if (pvMoves(th, node, nullptr, single) == LoopEnd::Stopped) return 0;

    const int best = node.best;
    const Move bestMove = Move(node.bestMove);
    if (best == NoScore) return checked ? matedAt(ply) : drawScore[pos.side];

    const int s = ttScoreToStore(best, ply);
    if (best >= beta)
        ttStoreLower(pos, depth, bestMove, s);
    else if (bestMove != 0)
        ttStoreExact(pos, depth, bestMove, s);
    else
        ttStoreUpper(pos, depth, s);
    if (bestMove != 0 && !(bestMove & CaptureOrPromotion)) {
        historyUpdate(pos, bestMove, depth);
        killerUpdate(th, bestMove);
    }
    return best;
}
