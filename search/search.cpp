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

constexpr int SplitPV = 0, SplitZW = 1, SplitCheck = 2;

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
    if (pos.fifty >= 100) return 0;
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
    if (pos.pieceTotal <= TablebaseStepMaxMen && tablebaseStep(pos, depth, settled)) return settled;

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
    const int pruneAfter = settings.pruningType == 1 ? SmartPruneAfter : NormalPruneBudget - base;
    int n = 0, late = base;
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
                late++;
            }
        }
        if (!makeMove(pos, move)) continue;
        // Only children that search (not the quiescence search) probe the table.
        if (depth >= 2 * OnePly || inCheck(pos)) ttPrefetch(pos);

        int v;
        if (inCheck(pos)) {
            // Half-ply check extension.
            v = -searchCheck(pos, -beta, -alpha, depth - OnePly + HalfPly, flags ^ NodeFlags);
        } else {
            const int stage = pos.pickers[ply].stage;
            if (n > pruneAfter && stage == PickQuiets && margin - evaluate(pos) < beta) {
                unmakeMove(pos);
                continue;
            }
            if (depth >= LmrMinDepth && stage >= PickKillers + 2 && stage <= PickQuiets && late >= LmrLateMoves) {
                int r = 2 * base;
                if (settings.pruningType == 1) {
                    if (n >= SmartLmrMoves && -(evaluate(pos) + e) < -SmartLmrDrop) r += HalfPly;
                } else if (n >= NormalLmrMoves) {
                    r += HalfPly;
                }
                int d = depth - OnePly - r;
                v = d < OnePly ? -quiesce(pos, -beta, -alpha, QuiesceDepthPlain)
                               : -searchZW(pos, -beta, -alpha, d, flags ^ NodeFlags);
                if (v >= beta) {
                    if (searchStopped(pos)) {
                        unmakeMove(pos);
                        return 0;
                    }
                    v = -searchZW(pos, -beta, -alpha, depth - OnePly, (flags ^ CutNode) & ~AllowIID);
                }
            } else {
                v = depth - OnePly < OnePly
                        ? -quiesce(pos, -beta, -alpha, QuiesceDepthPlain)
                        : -searchZW(pos, -beta, -alpha, depth - OnePly, flags ^ NodeFlags);
            }
        }
        unmakeMove(pos);
        if (searchStopped(pos)) return 0;
        n++;
        late++;

        if (failsHigh(pos, move, v, beta, best, bestMove)) break;

        flags &= ~AllowIID;
        if (splitWanted(depth)) {
            SplitState state = {SplitZW, depth, alpha, beta, flags, best, 0, e, n, margin, base};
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
    if (pos.fifty >= 100) {
        if (pos.fifty == 100 && !hasLegalMove(pos)) return matedAt(ply);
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
    if (pos.pieceTotal <= TablebaseStepMaxMen && tablebaseStep(pos, depth, settled)) return settled;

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
        if (reduced && v >= beta) {
            if (searchStopped(pos)) {
                unmakeMove(pos);
                return 0;
            }
            v = -searchZW(pos, -beta, -alpha, d + OnePly, (flags ^ CutNode) & ~AllowIID);
        }
        unmakeMove(pos);
        if (searchStopped(pos)) return 0;
        n++;

        if (failsHigh(pos, move, v, beta, best, bestMove)) break;

        flags &= ~AllowIID;
        if (splitWanted(depth)) {
            SplitState state = {SplitCheck, depth, alpha, beta, flags, best, 0, 0, n, i + 1, 0};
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
    if (pos.fifty >= 100) {
        if (pos.fifty == 100 && checked && !hasLegalMove(pos)) return matedAt(ply);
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
    if (pos.pieceTotal <= TablebaseStepMaxMen && tablebaseStep(pos, depth, settled))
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
        const bool seventh = isSeventhRankPawnMove(pos, move);
        const bool recapture = !seventh && previous != 0 && toSquare(move) == toSquare(previous) &&
                               previousGained;
        if (!makeMove(pos, move)) continue;

        const bool givesCheck = inCheck(pos);
        const int nd = givesCheck || single || seventh || recapture ? depth : depth - OnePly;
        if (nd >= OnePly) ttPrefetch(pos);

        int v;
        if (firstMove) {
            v = nd < OnePly ? -quiesce(pos, -beta, -alpha, QuiesceDepthPV) : -searchPV(pos, -beta, -alpha, nd, e);
            firstMove = false;
        } else if (nd < OnePly) {
            v = -quiesce(pos, -alpha - 1, -alpha, QuiesceDepthProbe);
            if (v > alpha && !searchStopped(pos)) v = -quiesce(pos, -beta, -alpha, QuiesceDepthPV);
        } else {
            v = givesCheck ? -searchCheck(pos, -alpha - 1, -alpha, nd, NodeFlags)
                           : -searchZW(pos, -alpha - 1, -alpha, nd, NodeFlags);
            if (v > alpha && !searchStopped(pos)) v = -searchPV(pos, -beta, -alpha, nd, e);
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
            SplitState state = {SplitPV, depth, alpha, beta, 0, best, 0, e, parentEval, int(previous), 0};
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
