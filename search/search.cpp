#include "search/search.h"

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/settings.h"
#include "eval/evaluate.h"
#include "search/movepick.h"
#include "search/parallel.h"
#include "search/quiesce.h"
#include "search/tablebase_step.h"
#include "search/timeman.h"
#include "search/tt.h"

std::array<int, 8> razorMargin = razorMarginBase;
int drawScore[2] = {0, 0};
int tbMaxPieces = -1;

void prepareSearchTables(int pruningLevel, int searchingSide, int contempt) {
    for (std::size_t i = 0; i < razorMargin.size(); ++i) {
        int m = razorMarginBase[i] - pruningLevel;
        razorMargin[i] = m < 0 ? 0 : m;
    }
    drawScore[searchingSide] = -contempt;
    drawScore[searchingSide ^ 1] = contempt;
}

bool isRepetition(const Position& pos) {
    if (pos.fifty <= 3) return false;
    std::uint32_t key = std::uint32_t(pos.key);
    int oldest = pos.historyPly - pos.fifty;
    if (oldest < 0) oldest = 0;
    for (int i = pos.historyPly - 4; i >= oldest; i -= 2)
        if (std::uint32_t(pos.undo[i].key) == key) return true;
    return false;
}

bool listHasLegalMove(Position& pos, int first, int end) {
    for (int i = first; i < end; ++i) {
        if (makeMove(pos, pos.moveList[i].move)) {
            unmakeMove(pos);
            return true;
        }
    }
    return false;
}

bool hasLegalMove(Position& pos) {
    genScoredMoves(pos);
    return listHasLegalMove(pos, pos.firstMove[pos.ply], pos.firstMove[pos.ply + 1]);
}

void pollIfDue(Position& pos) {
    if (pos.threadNumber == 0 && (pos.nodes & pollMask) == 0) pollSearch();
}

// The node's principal variation becomes the move followed by the child's.
static void extendPv(Position& pos, Move move) {
    int ply = pos.ply;
    int childLength = pos.pvLength[ply + 1];
    pos.pv[ply][ply] = move;
    for (int i = ply + 1; i < childLength; ++i) pos.pv[ply][i] = pos.pv[ply + 1][i];
    pos.pvLength[ply] = childLength > ply + 1 ? childLength : ply + 1;
}

// A zero-window node's result for a move: raises best, and on a fail high
// takes the move and the child's line as the node's principal variation.
static bool failsHigh(Position& pos, Move move, int v, int beta, int& best, Move& bestMove) {
    if (v <= best) return false;
    best = v;
    if (v < beta) return false;
    extendPv(pos, move);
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
// beta even with the margin. n = moves searched before this one.
static bool lateMovePruned(Position& pos, int n, int stage, int margin, int base, int beta) {
    const int pruneAfter = settings.pruningType == 1 ? SmartPruneAfter : NormalPruneBudget - base;
    return n > pruneAfter && stage == PickQuiets && margin - evaluate(pos) < beta;
}

// A made move of a zero-window node not in check: the check extension, or a
// late-move reduction re-searched at full depth when it fails high. n =
// moves searched before this one, stage = the picker stage that gave it,
// e = the node's static evaluation. The caller checks the stop flag.
static int searchZWMove(Position& pos, int alpha, int beta, int depth, int flags, int e, int n, int base,
                        int stage) {
    // Half-ply check extension.
    if (inCheck(pos)) return -searchCheck(pos, -beta, -alpha, depth - OnePly + HalfPly, flags ^ NodeFlags);
    const int late = base + n;
    if (depth >= LmrMinDepth && stage >= PickKillers + 2 && stage <= PickQuiets && late >= LmrLateMoves) {
        int r = 2 * base;
        if (settings.pruningType == 1) {
            if (n >= SmartLmrMoves && -(evaluate(pos) + e) < -SmartLmrDrop) r += HalfPly;
        } else if (n >= NormalLmrMoves) {
            r += HalfPly;
        }
        const int d = depth - OnePly - r;
        int v = d < OnePly ? -quiesce(pos, -beta, -alpha, QuiesceDepthPlain)
                           : -searchZW(pos, -beta, -alpha, d, flags ^ NodeFlags);
        if (v >= beta && !searchStopped(pos))
            v = -searchZW(pos, -beta, -alpha, depth - OnePly, (flags ^ CutNode) & ~AllowIID);
        return v;
    }
    return depth - OnePly < OnePly ? -quiesce(pos, -beta, -alpha, QuiesceDepthPlain)
                                   : -searchZW(pos, -beta, -alpha, depth - OnePly, flags ^ NodeFlags);
}

// A made evasion of an in-check node: extended when it gives check or is
// the only one (single), reduced a ply from the third on when it gives none,
// and re-searched unreduced when that fails high. n = moves searched before.
static int searchCheckMove(Position& pos, int alpha, int beta, int depth, int flags, int n, bool single) {
    const bool givesCheck = inCheck(pos);
    int d = depth - OnePly;
    if (givesCheck || single) d += HalfPly;
    const bool reduced = depth >= EvasionReduceDepth && n >= EvasionReduceAfter && !givesCheck;
    if (reduced) d -= OnePly;
    if (d >= OnePly) ttPrefetch(pos);

    int v;
    if (d < OnePly)
        v = givesCheck ? -quiesceEvasions(pos, -beta, -alpha, QuiesceDepthPlain)
                       : -quiesce(pos, -beta, -alpha, QuiesceDepthPlain);
    else
        v = givesCheck ? -searchCheck(pos, -beta, -alpha, d, flags ^ NodeFlags)
                       : -searchZW(pos, -beta, -alpha, d, flags ^ NodeFlags);
    if (reduced && v >= beta && !searchStopped(pos))
        v = -searchZW(pos, -beta, -alpha, d + OnePly, (flags ^ CutNode) & ~AllowIID);
    return v;
}

// A PV node extends (searches at the node's own depth) a pawn move to the
// seventh rank and a recapture after the opponent's previous move gained
// material. Decided before the move is made.
static bool pvMoveExtends(const Position& pos, Move move, Move previous, bool previousGained) {
    if (isSeventhRankPawnMove(pos, move)) return true;
    return previous != 0 && toSquare(move) == toSquare(previous) && previousGained;
}

// A made move of a PV node after its first: a zero-window probe at child
// depth nd, re-searched with the open window when it beats alpha.
static int searchPVLaterMove(Position& pos, int alpha, int beta, int nd, int e) {
    if (nd < OnePly) {
        int v = -quiesce(pos, -alpha - 1, -alpha, QuiesceDepthProbe);
        if (v > alpha && !searchStopped(pos)) v = -quiesce(pos, -beta, -alpha, QuiesceDepthPV);
        return v;
    }
    int v = inCheck(pos) ? -searchCheck(pos, -alpha - 1, -alpha, nd, NodeFlags)
                         : -searchZW(pos, -alpha - 1, -alpha, nd, NodeFlags);
    if (v > alpha && !searchStopped(pos)) v = -searchPV(pos, -beta, -alpha, nd, e);
    return v;
}

enum class SplitResult { NotSplit, Split, Stopped };

// Split points are offered at three plies and more while a thread is idle.
static bool splitWanted(int depth) {
    return depth >= SplitDepth && idleCount.load(std::memory_order_relaxed) > 0;
}

// Hands the node's remaining moves to idle threads. After a split the node
// takes the merged best score and, when it beats the node's alpha, its move;
// the main thread polls once more before the node goes on.
static SplitResult offerSplit(Position& pos, const SplitState& state, int& best, Move& bestMove) {
    pos.split = state;
    if (!split(pos)) return SplitResult::NotSplit;
    if (pos.threadNumber == 0 && !searchStopped(pos)) pollSearch();
    if (searchStopped(pos)) return SplitResult::Stopped;
    if (pos.split.best > best) {
        best = pos.split.best;
        if (best > state.alpha) bestMove = Move(pos.split.bestMove);
    }
    return SplitResult::Split;
}

int searchZW(Position& pos, int alpha, int beta, int depth, int flags) {
    const int ply = pos.ply;
    pos.pvLength[ply] = ply;
    pollIfDue(pos);
    if (searchStopped(pos)) return 0;
    if (pos.fifty >= FiftyMovePlies) return 0;
    if (isRepetition(pos)) {
        pos.nodes++;
        return 0;
    }
    pos.nodes++;

    // Not in check: the side cannot be mated before ply + 2.
    int bound;
    if (mateDistanceCut(matedAt(ply + 2), ply, alpha, beta, &bound)) return bound;
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(pos)) return evaluate(pos);

    int ttScore = 0, upperDepth = 0;
    Move hashMove = 0;
    if (ttProbeBounds(pos, depth, beta, &ttScore, &hashMove, &upperDepth)) {
        if (ttScore >= beta && hashMove && isColour(pos.board[fromSquare(hashMove)], pos.side) &&
            !isColour(pos.board[toSquare(hashMove)], pos.side)) {
            pos.pv[ply][ply] = completeMove(pos, hashMove);
            pos.pvLength[ply] = ply + 1;
        }
        return ttScore;
    }
    int settled;
    if (pos.pieceTotal <= TablebaseMaxMen && tablebaseStep(pos, depth, settled)) return settled;

    const int e = evaluate(pos);
    const int plies = depth / OnePly;
    const bool cutNode = (flags & CutNode) != 0;

    // Reverse futility: a position far enough above beta at the horizon.
    if (depth <= ReverseFutilityDepth && e - ReverseFutilityMargin >= beta) return e;

    // Razoring: well below beta near the horizon, let the quiescence search decide.
    if (depth <= RazorDepth && e + razorMargin[plies] < beta) {
        int v = quiesce(pos, alpha, beta, cutNode ? QuiesceDepthPlain : plies + 1);
        if (searchStopped(pos)) return 0;
        if (v < beta) return v > e + razorMargin[plies] ? v : e + razorMargin[plies];
        if (depth <= (cutNode ? RazorTrustDepthCut : RazorTrustDepth)) return v;
    }

    // Null move with a three-ply reduction; the child reuses NullMoveTempo - e
    // as its evaluation.
    if (e - NullMoveTempo >= beta && hasNullMoveMaterial(pos)) {
        makeNullMove(pos, NullMoveTempo - e);
        int d = depth - OnePly - NullMoveReduction;
        if (d >= OnePly) ttPrefetch(pos);  // the quiescence search does not probe
        int v = d < OnePly ? -quiesce(pos, -beta, -beta + 1, QuiesceDepthPlain)
                           : -searchZW(pos, -beta, -beta + 1, d, (flags ^ CutNode) | AllowIID);
        unmakeMove(pos);
        if (searchStopped(pos)) return 0;
        if (v >= beta) {
            ttStoreLower(pos, depth, 0, ttScoreToStore(v, ply));
            return v;
        }
    }

    // Internal iterative deepening finds a move to try first.
    if (depth >= IIDMinDepth && !hashMove && depth > upperDepth + IIDUpperGap && (flags & AllowIID) &&
        (e >= beta || depth >= IIDAnyScoreDepth)) {
        int v = searchZW(pos, alpha, beta, depth - IIDReduction, flags);
        if (searchStopped(pos)) return 0;
        if (v > alpha && pos.pvLength[ply] > ply) hashMove = pos.pv[ply][ply] & MoveIdentity;
    }

    const int margin = lateMoveMargin[plies < 7 ? plies : 7];  // 7 stands for 7 plies and more
    const int base = cutNode ? LateBaseCutNode : LateBase;
    int n = 0;
    int best = NoScore;
    Move bestMove = 0;
    pickerStart(pos, hashMove);

    Move move;
    while ((move = nextMove(pos)) != 0) {
        if (reversesOwnMove(pos, move, best)) {
            Move next = nextMove(pos);
            if (next == 0) {
                if (n > 0) break;
            } else {
                move = next;
                n++;
            }
        }
        if (!makeMove(pos, move)) continue;
        // Only children that search (not the quiescence search) probe the table.
        if (depth >= 2 * OnePly || inCheck(pos)) ttPrefetch(pos);

        const int stage = pos.pickers[ply].stage;
        if (!inCheck(pos) && lateMovePruned(pos, n, stage, margin, base, beta)) {
            unmakeMove(pos);
            continue;
        }
        const int v = searchZWMove(pos, alpha, beta, depth, flags, e, n, base, stage);
        unmakeMove(pos);
        if (searchStopped(pos)) return 0;
        n++;

        if (failsHigh(pos, move, v, beta, best, bestMove)) break;

        flags &= ~AllowIID;
        if (splitWanted(depth)) {
            SplitState state = {.nodeType = SplitZW, .depth = depth, .alpha = alpha, .beta = beta, .flags = flags,
                                .best = best, .eval = e, .movesSearched = n, .lateMoveMargin = margin,
                                .lateBase = base};
            SplitResult r = offerSplit(pos, state, best, bestMove);
            if (r == SplitResult::Stopped) return 0;
            if (r == SplitResult::Split) break;
        }
    }

    if (best == NoScore) return 0;  // no legal move: stalemate

    if (bestMove == 0) {
        ttStoreUpper(pos, depth, ttScoreToStore(best, ply));
    } else {
        ttStoreLower(pos, depth, bestMove, ttScoreToStore(best, ply));
        if (!(bestMove & CaptureOrPromotion)) {
            historyUpdate(pos, bestMove, depth);
            killerUpdate(pos, bestMove);
        }
    }
    return best;
}

int searchCheck(Position& pos, int alpha, int beta, int depth, int flags) {
    const int ply = pos.ply;
    pos.pvLength[ply] = ply;
    pos.nodes++;
    pollIfDue(pos);
    if (searchStopped(pos)) return 0;
    if (pos.fifty >= FiftyMovePlies) {
        if (pos.fifty == FiftyMovePlies && !hasLegalMove(pos)) return matedAt(ply);
        return 0;
    }
    if (isRepetition(pos)) return 0;

    int bound;
    if (mateDistanceCut(matedAt(ply), ply, alpha, beta, &bound)) return bound;
    if (ply >= MaxSearchPly) return 0;
    if (!hasMoveListRoom(pos)) return evaluate(pos);

    int ttScore = 0;
    Move hashMove = 0;
    if (ttProbeBounds(pos, depth, beta, &ttScore, &hashMove)) return ttScore;
    int settled;
    if (pos.pieceTotal <= TablebaseMaxMen && tablebaseStep(pos, depth, settled)) return settled;

    genScoredMoves(pos);  // in check: the evasions
    const int first = pos.firstMove[ply];
    const int end = pos.firstMove[ply + 1];
    const bool single = end - first == 1 && (flags & CutNode);
    orderMoveList(pos, hashMove);

    int best = matedAt(ply);
    Move bestMove = 0;
    int n = 0;
    for (int i = first; i < end; ++i) {
        Move move = pos.moveList[i].move;
        if (reversesOwnMove(pos, move, best)) {
            if (i + 1 < end) {
                move = pos.moveList[++i].move;
                n++;
            } else if (n > 0) {
                break;
            }
        }
        if (!makeMove(pos, move)) continue;
        const int v = searchCheckMove(pos, alpha, beta, depth, flags, n, single);
        unmakeMove(pos);
        if (searchStopped(pos)) return 0;
        n++;

        if (failsHigh(pos, move, v, beta, best, bestMove)) break;

        flags &= ~AllowIID;
        if (splitWanted(depth)) {
            SplitState state = {.nodeType = SplitCheck, .depth = depth, .alpha = alpha, .beta = beta,
                                .flags = flags, .best = best, .movesSearched = n, .nextIndex = i + 1};
            SplitResult r = offerSplit(pos, state, best, bestMove);
            if (r == SplitResult::Stopped) return 0;
            if (r == SplitResult::Split) break;
        }
    }

    if (bestMove == 0)
        ttStoreUpper(pos, depth, ttScoreToStore(best, ply));
    else
        ttStoreLower(pos, depth, bestMove, ttScoreToStore(best, ply));
    return best;
}

int searchPV(Position& pos, int alpha, int beta, int depth, int parentEval) {
    const int ply = pos.ply;
    pos.pvLength[ply] = ply;
    const bool checked = inCheck(pos);
    if (pos.fifty >= FiftyMovePlies) {
        if (pos.fifty == FiftyMovePlies && checked && !hasLegalMove(pos)) return matedAt(ply);
        return drawScore[pos.side];
    }
    if (isRepetition(pos)) {
        pos.nodes++;
        return drawScore[pos.side];
    }
    pos.nodes++;
    pollIfDue(pos);
    if (searchStopped(pos)) return 0;

    int bound;
    if (mateDistanceCut(checked ? matedAt(ply) : matedAt(ply + 2), ply, alpha, beta, &bound)) return bound;
    int settled;
    if (pos.pieceTotal <= TablebaseMaxMen && tablebaseStep(pos, depth, settled))
        return settled == 0 ? drawScore[pos.side] : settled;
    if (ply >= MaxSearchPly) return drawScore[pos.side];
    if (!hasMoveListRoom(pos)) return evaluate(pos);

    Move hashMove = ttProbeMove(pos);
    const int e = evaluate(pos);

    if (depth >= PvIIDMinDepth && !hashMove) {
        int v = searchPV(pos, alpha, beta, depth - OnePly, parentEval);
        if (searchStopped(pos)) return 0;
        if (v > alpha && pos.pvLength[ply] > ply) hashMove = pos.pv[ply][ply] & MoveIdentity;
    }

    bool single = false;
    if (checked) {
        genScoredMoves(pos);  // in check: the evasions
        single = pos.firstMove[ply + 1] - pos.firstMove[ply] == 1;
        orderMoveList(pos, hashMove);
        pickerStartSorted(pos);
    } else {
        pickerStart(pos, hashMove);
    }

    const Move previous = pos.historyPly > 0 ? pos.undo[pos.historyPly - 1].move : 0;
    // The previous move won more than half a pawn for the side that made it.
    const bool previousGained = -(e + parentEval) > RecaptureGain;
    int best = NoScore;
    Move bestMove = 0;
    bool firstMove = true;

    Move move;
    while ((move = nextMove(pos)) != 0) {
        if (reversesOwnMove(pos, move, best)) {
            Move next = nextMove(pos);
            if (next != 0)
                move = next;
            else if (!firstMove)
                break;
        }
        const bool extends = pvMoveExtends(pos, move, previous, previousGained);
        if (!makeMove(pos, move)) continue;

        const int nd = inCheck(pos) || single || extends ? depth : depth - OnePly;
        if (nd >= OnePly) ttPrefetch(pos);

        int v;
        if (firstMove) {
            v = nd < OnePly ? -quiesce(pos, -beta, -alpha, QuiesceDepthPV) : -searchPV(pos, -beta, -alpha, nd, e);
            firstMove = false;
        } else {
            v = searchPVLaterMove(pos, alpha, beta, nd, e);
        }
        unmakeMove(pos);
        if (searchStopped(pos)) return 0;

        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                bestMove = move;
                extendPv(pos, move);
                if (v >= beta) break;
            }
        }

        if (splitWanted(depth)) {
            SplitState state = {.nodeType = SplitPV, .depth = depth, .alpha = alpha, .beta = beta, .best = best,
                                .eval = e, .parentEval = parentEval, .previousMove = previous};
            SplitResult r = offerSplit(pos, state, best, bestMove);
            if (r == SplitResult::Stopped) return 0;
            if (r == SplitResult::Split) break;
        }
    }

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
        killerUpdate(pos, bestMove);
    }
    return best;
}

// ---- A helper's share of a split node --------------------------------------

// The split node's next move for a helper, under the node's lock: from its
// picker, or from its evasion list for an in-check node. 0 when none is left.
static Move takeSplitMove(Position& p) {
    if (p.split.nodeType != SplitCheck) return nextMove(p);
    if (p.split.nextIndex >= p.firstMove[p.ply + 1]) return 0;
    return p.moveList[p.split.nextIndex++].move;
}

// A move a helper took from its split node, made on its copy.
struct SplitMove {
    Move move;     // 0 when the helper is done
    int n;         // zero-window and in-check nodes: moves handed out before it
    int stage;     // zero-window nodes: the picker stage that gave it
    bool extends;  // PV nodes: searched at the node's own depth
};

// Takes the helper's next move under p's lock as the node's own loop would:
// the reversal rule on w's best, skipping illegal moves and, at a
// zero-window node, pruned late moves.
static SplitMove takeAndMakeSplitMove(Position& p, Position& w, int best) {
    const SplitState& s = p.split;
    const bool counts = s.nodeType != SplitPV;
    const Move previous = s.previousMove;
    const bool previousGained = -(s.eval + s.parentEval) > RecaptureGain;
    SpinGuard hold(p.nodeLock);
    for (;;) {
        Move move = takeSplitMove(p);
        if (move == 0) return {};
        if (reversesOwnMove(w, move, best)) {
            const Move next = takeSplitMove(p);
            if (next == 0) {
                if (!counts || p.split.movesSearched > 0) return {};
            } else {
                move = next;
                if (counts) p.split.movesSearched++;
            }
        }
        const bool extends = s.nodeType == SplitPV && pvMoveExtends(w, move, previous, previousGained);
        if (!makeMove(w, move)) continue;
        int stage = 0;
        if (s.nodeType == SplitZW) {
            stage = p.pickers[p.ply].stage;
            if (s.depth >= 2 * OnePly || inCheck(w)) ttPrefetch(w);
            if (!inCheck(w) &&
                lateMovePruned(w, p.split.movesSearched, stage, s.lateMoveMargin, s.lateBase, s.beta)) {
                unmakeMove(w);
                continue;
            }
        }
        const int n = counts ? p.split.movesSearched++ : 0;
        return {move, n, stage, extends};
    }
}

int searchSplit(Position& w) {
    Position& p = *w.parent;
    // The node as it split; merges into p later do not reach this copy.
    const SplitState s = w.split;
    int alpha = s.alpha, best = s.best, flags = s.flags;
    Move bestMove = 0;
    for (;;) {
        const SplitMove m = takeAndMakeSplitMove(p, w, best);
        const Move move = m.move;
        if (move == 0) break;
        int v;
        if (s.nodeType == SplitZW) {
            v = searchZWMove(w, alpha, s.beta, s.depth, flags, s.eval, m.n, s.lateBase, m.stage);
        } else if (s.nodeType == SplitCheck) {
            v = searchCheckMove(w, alpha, s.beta, s.depth, flags, m.n, false);
        } else {
            const int nd = inCheck(w) || m.extends ? s.depth : s.depth - OnePly;
            if (nd >= OnePly) ttPrefetch(w);
            v = searchPVLaterMove(w, alpha, s.beta, nd, s.eval);
        }
        unmakeMove(w);
        if (searchStopped(w)) return 0;

        if (v > best) {
            best = v;
            if (v > alpha) {
                extendPv(w, move);
                alpha = v;
                bestMove = move;
                // Zero-window nodes: above alpha is at least beta.
                if (s.nodeType != SplitPV || v >= s.beta) {
                    stopSplitSiblings(p, w);
                    break;
                }
            }
        }
        if (s.nodeType != SplitPV) flags &= ~AllowIID;
    }
    w.split.bestMove = std::int32_t(bestMove);
    return best;
}
