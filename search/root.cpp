// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/root.h"

#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "search/movepick.h"
#include "search/output.h"
#include "search/parallel.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/tablebase_probe.h"
#include "search/timeman.h"
#include "search/tt.h"

// From this iteration on (displayed depth 3) the root search prints each new
// best line as it finds it; shallower iterations print theirs when complete.
constexpr int LinesAsFoundDepth = iterationDepth(3);

void prepareSearchContext(SearchContext& context, const SearchOptions& s, int searchingSide) {
    for (std::size_t i = 0; i < context.razorMargin.size(); ++i) {
        int m = razorMarginBase[i] - s.pruningLevel;
        context.razorMargin[i] = m < 0 ? 0 : m;
    }
    context.smartPruning = s.pruningType == 1;
    context.tbProbeDepth = OnePly * s.minEgtbDepth;
    context.drawScore[searchingSide] = -s.drawContempt;
    context.drawScore[searchingSide ^ 1] = s.drawContempt;
}

void forgetPreviousSearches(SearchMemory& memory) {
    memory.previousSide = NoColour;
    memory.lastScore = 0;
    memory.searchSnapshot = SearchSnapshot{};
    memory.ponderSnapshot = SearchSnapshot{};
}

static int multiPvCount(const RootSearch& rs) {
    const int lines = rs.limits->options.multiPv;
    return lines < MaxMultiPv ? lines : MaxMultiPv;
}

static int materialBalance(const Position& pos) {
    return pos.nonPawnMaterial[pos.side] - pos.nonPawnMaterial[pos.xside];
}

// The opponent has just won material and one of our pieces can take back on
// the square of its last move: such a recapture may be played quickly.
static int findEasyRecapture(const Position& pos, const SearchSnapshot& snapshot) {
    if (snapshot.gamePly < 0 || pos.historyPly != snapshot.gamePly + 2 || pos.historyPly < 1) return -1;
    if (materialBalance(pos) >= snapshot.balance - 200) return -1;
    Move last = pos.undo[pos.historyPly - 1].move;
    if (last == 0) return -1;
    Square target = toSquare(last);
    return countAttackers(pos, target, pos.side) == 1 ? target : -1;
}

// Root moves: evasions when in check, otherwise captures by their generation
// scores followed by the quiet moves; then the ordering bands of the picker.
static void generateRootMoves(SearchThread& th) {
    Position& pos = th.pos;
    MoveStack& list = th.list;
    th.ply = 0;
    if (inCheck(pos)) {
        genScoredMoves(th);  // in check: the evasions
    } else {
        genScoredCaptures(th);
        sortMoves(list, list.first[0], list.first[1]);
        // Generate the quiet moves as if one ply deeper so that they land
        // behind the captures, then take them into the root list.
        genQuiet(pos, list, 1);
        list.first[1] = list.first[2];
    }
    orderMoveList(th, 0);

    // The stored move of the root goes first; the moves before it shift down.
    const TransEntry* entry = ttFindRootEntry(pos);
    const Move hash = entry ? ttEntryMove(*entry) & MoveIdentity : 0;
    const int first = list.first[0], end = list.first[1];
    if (hash != 0) {
        for (int i = first; i < end; ++i) {
            if ((list.entry[i].move & MoveIdentity) != hash) continue;
            MoveEntry found = list.entry[i];
            for (int j = i; j > first; --j) list.entry[j] = list.entry[j - 1];
            list.entry[first] = found;
            break;
        }
    }
}

// The display order of the legal root moves for the current-move lines: the
// first six and the best of the last iteration, then captures, then quiet
// moves by history and piece-square gain.
static void buildDisplayList(RootSearch& rs) {
    SearchThread& th = *rs.th;
    Position& pos = th.pos;
    MoveStack& list = th.list;
    const int first = list.first[0], end = list.first[1];
    list.first[2] = list.first[1];
    for (int i = first; i < end; ++i) {
        Move m = list.entry[i].move;
        if (!makeMove(pos, m)) continue;
        unmakeMove(pos);
        U32 key;
        if (i - first < 6 || list.entry[i].score != 0) {
            key = 0xFFFFFFFFu;
        } else if (m & CaptureOrPromotion) {
            key = 0xFFFFFFFEu;
        } else {
            PieceCode piece = pos.board[fromSquare(m)];
            int row = (typeOf(piece) + 6 * colourOf(piece)) * 64;
            key = 128u * history[toSquare(m) * 64 + piece] +
                  U32(orderPst[row + toSquare(m)] - orderPst[row + fromSquare(m)] + 64);
        }
        MoveEntry& slot = list.entry[list.first[2]++];
        slot.move = m;
        slot.score = key;
    }
    sortMoves(list, list.first[1], list.first[2]);
    int n = 0;
    for (int i = list.first[1]; i < list.first[2] && n < MaxRootMoves; ++i) rs.displayList[n++] = list.entry[i].move;
    rs.displayList[n] = 0;
    for (int i = first; i < end; ++i) list.entry[i].score = 0;
}

// Milliseconds since the search began.
static std::uint32_t searchMs(const RootSearch& rs) { return gameClockMs() - rs.startMs; }

// Number of the move in the display order, as the current-move line shows it.
static int displayNumber(const RootSearch& rs) { return rs.movesToSearch - rs.rootMoveCount + rs.rootMoveNumber; }

static void showCurrentMove(const RootSearch& rs, int number) {
    if (number < 1 || number > MaxRootMoves || rs.displayList[number - 1] == 0) return;
    reportCurrentMove(rs, rs.displayList[number - 1], number);
}

// Puts a root move that failed high at its display number, so that the
// current-move line names it.
static void moveIntoDisplaySlot(RootSearch& rs, Move move, int number) {
    Move* displayList = rs.displayList;
    int count = 0;
    while (displayList[count]) ++count;
    if (number < 1 || number > count) return;
    for (int i = 0; i < count; ++i) {
        if (displayList[i] != move) continue;
        displayList[i] = displayList[number - 1];
        displayList[number - 1] = move;
        return;
    }
}

// The root move is on the limits' list of moves to search (the squares and
// the promotion piece compared), or there is no list.
static bool allowedBySearchMoves(const Move* searchMoves, Move move) {
    if (searchMoves == nullptr || searchMoves[0] == 0) return true;
    for (const Move* m = searchMoves; *m != 0; ++m)
        if ((*m & MoveIdentity) == (move & MoveIdentity)) return true;
    return false;
}

// The root move is the one the limits ask a score for (the squares and the
// promotion piece compared).
static bool isScoredMove(const RootSearch& rs, Move move) {
    const Move scored = rs.limits->scoredMove;
    return scored != 0 && (scored & MoveIdentity) == (move & MoveIdentity);
}

// Inserts the root move's line among the MultiPV records, best first. The
// move's own earlier line leaves, or else the last one when all are taken.
static void insertMultiPvLine(RootSearch& rs, Move move, int v, int depth) {
    const SearchThread& th = *rs.th;
    MultiPvLine* multiPvLines = rs.multiPvLines;
    const int lines = multiPvCount(rs);
    int used = 0;
    while (used < lines && multiPvLines[used].depth >= 0) ++used;

    int leaving = -1;
    for (int k = 0; k < used; ++k)
        if (multiPvLines[k].moves[0] == move) leaving = k;
    if (leaving < 0 && used == lines) leaving = lines - 1;
    if (leaving >= 0) {
        for (int k = leaving; k + 1 < used; ++k) multiPvLines[k] = multiPvLines[k + 1];
        --used;
    }
    int at = 0;
    while (at < used && multiPvLines[at].score >= v) ++at;
    for (int k = used; k > at; --k) multiPvLines[k] = multiPvLines[k - 1];

    MultiPvLine& line = multiPvLines[at];
    int displayed = displayedDepth(depth);
    int maxMoves = displayed < 1 ? 1 : displayed;
    int childMoves = th.pvLength[1] - 1;
    line.moves[0] = move;
    int n = 1;
    for (int i = 0; i < childMoves && n < maxMoves && n < LineMoves; ++i) line.moves[n++] = th.pv[1][1 + i];
    line.moves[n] = 0;
    line.score = v;
    line.depth = depth - DisplayedDepthOffset;
    line.selDepth = th.selDepth;
    line.timeMs = searchMs(rs);
    line.nodes = rs.totalNodes;
    line.tbHits = rs.context.tbHits;
}

// The best line: the move and the child's line (pv row 1 holds pvLength[1]
// - 1 moves), no longer than the displayed depth but at least the move.
static void takeBestLine(SearchThread& th, Move move, int depth) {
    int displayed = displayedDepth(depth);
    int length = displayed < 1 ? 1 : displayed;
    if (th.pvLength[1] < length) length = th.pvLength[1];
    if (length > LineMoves) length = LineMoves;
    th.pv[0][0] = move;
    for (int i = 1; i < length; ++i) th.pv[0][i] = th.pv[1][i];
    th.pvLength[0] = length;
}

// A drawn tablebase root in a game with a move count to reach, where the
// side to move has no pawns and no more pieces than the opponent (or one
// minor piece): captures are preferred, simplifying the draw.
static bool prefersCaptures(const RootSearch& rs) {
    const Position& pos = rs.th->pos;
    if (rs.context.tbMaxPieces != DrawnTablebaseRoot || rs.clocks.movesPerControl <= 0 ||
        rs.pondering || rs.analysing)
        return false;
    if (pos.pieceCount[pos.side][Pawn] != 0) return false;
    const int own = pos.nonPawnMaterial[pos.side];
    return own == nonPawnValue[Knight] || own <= pos.nonPawnMaterial[pos.xside];
}

// The capture preference: a capture that does not beat the best quiet move
// still ranks just above it, and a quiet move never displaces a capture.
static int preferCapture(int v, int alpha, Move move, Move bestMove) {
    if (bestMove == 0) return v;
    if (!(bestMove & CaptureFlag) && (move & CaptureFlag) && v <= alpha) return alpha + 1;
    if ((bestMove & CaptureFlag) && !(move & CaptureFlag)) return alpha;
    return v;
}

int rootSearch(RootSearch& rs, int depth) {
    SearchThread& th = *rs.th;
    Position& pos = th.pos;
    MoveStack& list = th.list;
    SearchContext& context = rs.context;
    const int lines = multiPvCount(rs);
    if (displayedDepth(depth) > 0 && (lines < 2 || depth >= LinesAsFoundDepth))
        reportIterationStart(rs, displayedDepth(depth));

    buildDisplayList(rs);

    const int first = list.first[0];
    rs.rootMoveCount = list.first[1] - first;
    int alpha = -MateScore, best = -MateScore;
    const bool captureFirst = prefersCaptures(rs);
    Move bestMove = 0;
    bool searchedOne = false;
    int multiPvFound = 0;  // MultiPV lines inserted in this iteration
    rs.rootMoveNumber = 1;
    rs.movesToSearch = rs.rootMoveCount;

    for (int i = first; i < list.first[1]; ++i, ++rs.rootMoveNumber) {
        th.nodes = 0;
        pollSearch(rs);
        if (searchStopped(th)) return 0;

        const Move move = list.entry[i].move;
        if (!allowedBySearchMoves(rs.limits->searchMoves, move)) {
            rs.movesToSearch--;
            continue;
        }
        int d = depth - OnePly;
        const int rank = rankOf(toSquare(move));
        if (isPawnMove(move) && rank == (pos.side == White ? 6 : 1) && seeNotLosing(pos, move)) d = depth;
        if (!makeSearchMove(th, move)) {
            rs.movesToSearch--;
            continue;
        }
        // A drawn tablebase root never searches a move that gives up the draw.
        int v;
        if (context.tbMaxPieces == DrawnTablebaseRoot) {
            if (!probeRootChild(pos, context, &v)) {
                context.tbMaxPieces = tablebaseMaxPieces;
            } else if (v != 0) {
                unmakeSearchMove(th);
                continue;
            }
        }
        const bool givesCheck = inCheck(pos);
        if (givesCheck) d = depth;

        if (pos.pieceTotal <= context.tbMaxPieces && pos.castling == 0 && probeRootChild(pos, context, &v)) {
            showCurrentMove(rs, displayNumber(rs));
            v = -v;
            th.pvLength[1] = 1;
        } else if (searchedOne && isScoredMove(rs, move)) {
            // The scored move's own value, below alpha as well: an open window.
            v = d < OnePly ? -quiesce(th, -MateScore, MateScore, QuiesceDepthPV)
                           : -searchPV(th, -MateScore, MateScore, d, rs.rootEval);
            if (v > alpha) moveIntoDisplaySlot(rs, move, displayNumber(rs));
        } else if (!searchedOne) {
            if (searchMs(rs) > 1000) showCurrentMove(rs, displayNumber(rs));
            v = d < OnePly ? -quiesce(th, -MateScore, -alpha, QuiesceDepthPV)
                           : -searchPV(th, -MateScore, -alpha, d, rs.rootEval);
            searchedOne = true;
        } else if (d < OnePly) {
            v = -quiesce(th, -MateScore, -alpha, QuiesceDepthPV);
        } else {
            v = givesCheck ? -searchCheck(th, -alpha - 1, -alpha, d, NodeFlags)
                           : -searchZW(th, -alpha - 1, -alpha, d, NodeFlags);
            if (v > alpha) {
                if (searchStopped(th)) {
                    unmakeSearchMove(th);
                    return 0;
                }
                moveIntoDisplaySlot(rs, move, displayNumber(rs));
                if (searchMs(rs) > 1000) showCurrentMove(rs, displayNumber(rs));
                rs.rootFailHigh = 1;
                v = -searchPV(th, -MateScore, -alpha, d, rs.rootEval);
            } else {
                // Every fourth move once a second has passed, every move after ten.
                const std::uint32_t now = searchMs(rs);
                if (now > 1000 && (rs.rootMoveNumber % 4 == 0 || now > 10000)) showCurrentMove(rs, displayNumber(rs));
            }
        }
        unmakeSearchMove(th);
        rs.totalNodes += std::uint64_t(std::uint32_t(th.nodes));
        if (searchStopped(th)) return 0;
        if (captureFirst) v = preferCapture(v, alpha, move, bestMove);
        if (isScoredMove(rs, move)) rs.scoredValue = v;

        const bool newBest = v > best;
        if (newBest) {
            best = v;
            rs.rootBest = v;
        }
        if (v > alpha) {
            list.entry[i].score = U32(v + MateScore);
            if (newBest) {
                takeBestLine(th, move, depth);
                bestMove = move;
            }
            if (lines < 2) {
                alpha = v;
                if (depth >= LinesAsFoundDepth) reportBestLine(rs, depth - DisplayedDepthOffset, v);
            } else {
                insertMultiPvLine(rs, move, v, depth);
                // Lines kept from earlier iterations set no bound: every move
                // is searched with an open window until this iteration has
                // found as many lines as are shown.
                if (++multiPvFound >= lines) alpha = rs.multiPvLines[lines - 1].score;
                if (depth >= LinesAsFoundDepth) reportMultiPv(rs);
            }
        }
    }

    if (best == -MateScore) {
        rs.gameEnd = 1;
        return inCheck(pos) ? -MateScore : context.drawScore[pos.side];
    }
    if (pos.fifty >= FiftyMovePlies) {
        rs.gameEnd = 1;
        return context.drawScore[pos.side];
    }
    sortMoves(list, first, list.first[1]);
    return best;
}

// Lazy evaluation window (pawns) by the sign of the root score for White:
// the side ahead gets the wider margin.
constexpr int LazyMarginBehind = 3;
constexpr int LazyMarginAhead = 4;
constexpr int LazyMarginOpening = 64;  // the first iterations: wide open
constexpr int LazyWindowFromDepth = iterationDepth(4);  // plies

static void setLazyWindow(EvalState& eval, int v, int side) {
    const int forWhite = side == White ? v : -v;
    eval.lazyLow = forWhite < 0 ? -LazyMarginAhead : -LazyMarginBehind;
    eval.lazyHigh = forWhite > 0 ? LazyMarginAhead : LazyMarginBehind;
}

static void copyBestLineToSaved(RootSearch& rs) {
    const SearchThread& th = *rs.th;
    int n = th.pvLength[0] < LineMoves ? th.pvLength[0] : LineMoves;
    for (int i = 0; i < n; ++i) rs.savedLine[i] = th.pv[0][i];
    rs.savedLine[n] = 0;
}

static void restoreBestLineFromSaved(RootSearch& rs) {
    SearchThread& th = *rs.th;
    int n = 0;
    while (n < LineMoves && rs.savedLine[n]) {
        th.pv[0][n] = rs.savedLine[n];
        ++n;
    }
    th.pvLength[0] = n;
}

// The poll handler the node searches run on the main thread's records.
static void pollRootSearch(void* owner) { pollSearch(*static_cast<RootSearch*>(owner)); }

// Sets up the root record and the call's records before the first iteration.
static void startSearch(RootSearch& rs, const Position& root) {
    SearchThread& th = *rs.th;
    SearchMemory& memory = *rs.memory;
    const SearchLimits& limits = *rs.limits;
    rs.clocks = *limits.clocks;
    rs.pondering = limits.ponder;
    rs.analysing = limits.analyse;
    rs.stop = StopRequest::None;
    if (limits.control) rs.reporter = limits.control->reporter;
    const TimeControl& tc = rs.clocks;
    copyPosition(th.pos, root);
    Position& pos = th.pos;
    th.ply = 0;
    resetMoveStack(th.list);

    // A "searchmoves" list may name a bishop promotion: the root then has them all.
    const bool searchMovesGiven = limits.searchMoves != nullptr && limits.searchMoves[0] != 0;
    rs.context.promotions =
        rs.analysing || searchMovesGiven || limits.scoredMove != 0 ? Promotions::All : Promotions::NoBishop;
    prepareSearchContext(rs.context, limits.options, pos.side);
    th.context = &rs.context;
    th.poll = &rs.poll;
    rs.poll.handler = pollRootSearch;
    rs.poll.owner = &rs;
    th.eval.pawnTable = 0;

    rs.iterDepth = OnePly;
    rs.totalNodes = 1;
    rs.rootSide = pos.side;

    clearKillers(th);
    resetHistory();
    ttNewSearch();

    rs.context.tbMaxPieces = rootTablebaseLimit(pos);

    updateAverageLag(memory.lag, tc.lagEstimate);
    rs.clock.lowTime = isLowOnTime(tc, pos.side, memory.lag.average);

    rs.startMs = gameClockMs();
    rs.clock.thinkStartMs = limits.thinkStartMs;
    rs.clock.extraTime = 0;
    rs.clock.moveTimeLimit = tc.moveTimeLimit;
    if (tc.moveTimeLimit != 0 && !rs.pondering) allocateTime(rs);

    th.pvLength[0] = 0;
    rs.savedLine[0] = 0;

    rs.easyRecaptureSquare = findEasyRecapture(pos, memory.searchSnapshot);
    SearchSnapshot& snapshot = rs.pondering ? memory.ponderSnapshot : memory.searchSnapshot;
    snapshot.gamePly = pos.historyPly;
    snapshot.balance = materialBalance(pos);
    if (rs.pondering) snapshot.lastScore = memory.lastScore;

    for (MultiPvLine& line : rs.multiPvLines) line.depth = -1;

    if (memory.previousSide != NoColour && memory.previousSide != pos.side && !limits.options.preserveHash)
        ttClearAll();
    memory.previousSide = pos.side;

    th.eval.lazyLow = -LazyMarginOpening;
    th.eval.lazyHigh = LazyMarginOpening;

    generateRootMoves(th);
    rs.rootEval = evaluate(th);

    rs.rootBest = -MateScore;
    rs.rootFailHigh = 0;
    rs.stableScore = 1;
    rs.previousIterationScore = memory.lastScore;
    startPollClock(rs.clock, gameClockMs());
}

// The scored move and the best line of the iteration just finished.
static void keepScoredMove(RootSearch& rs, int best) {
    ScoredMove& kept = rs.scored;
    kept.found = true;
    kept.score = rs.scoredValue;
    kept.bestScore = best > rs.scoredValue ? best : rs.scoredValue;
    kept.depth = displayedDepth(rs.iterDepth);
    for (int i = 0; i <= LineMoves; ++i) kept.bestLine[i] = rs.savedLine[i];
}

// The result of the call from the root record's best line.
static SearchResult resultOf(const RootSearch& rs, int score) {
    const SearchThread& th = *rs.th;
    SearchResult result;
    const int n = th.pvLength[0] < LineMoves ? th.pvLength[0] : LineMoves;
    for (int i = 0; i < n; ++i) result.line[i] = th.pv[0][i];
    result.line[n] = 0;
    result.bestMove = n > 0 ? th.pv[0][0] : 0;
    result.ponderMove = n > 1 ? th.pv[0][1] : 0;
    result.score = score;
    result.depth = displayedDepth(rs.iterDepth);
    result.nodes = rs.totalNodes;
    result.thinkStartMs = rs.clock.thinkStartMs;
    result.rootMoves = rs.movesToSearch;
    for (int k = 0; k < MaxMultiPv; ++k) result.multiPv[k] = rs.multiPvLines[k];
    result.scored = rs.scored;
    return result;
}

SearchResult search(const Position& root, const SearchLimits& limits, SearchMemory& memory) {
    SearchThread* record = rootSearchThread();
    if (!record) return SearchResult{};
    RootSearch rs;
    rs.th = record;
    rs.limits = &limits;
    rs.memory = &memory;
    SearchThread& th = *record;
    Position& pos = th.pos;

    beginParallelSearch(th, limits.options.threads, searchSplit);
    startSearch(rs, root);

    bool aborted = false;
    int v = 0;
    const int lastDepth = iterationDepth(limits.clocks->maxDepth);
    while (rs.iterDepth <= lastDepth) {
        const std::uint64_t nodesBefore = rs.totalNodes;
        const std::uint32_t iterationStart = gameClockMs();
        rs.previousRootFailHigh = rs.rootFailHigh;
        rs.rootFailHigh = 0;
        rs.gameEnd = 0;
        rs.rootBest = -MateScore;
        th.selDepth = rs.iterDepth;
        rs.poll.probeCount = 0;
        rs.scoredValue = -MateScore;

        v = rootSearch(rs, rs.iterDepth);
        if (rs.iterDepth >= LazyWindowFromDepth) setLazyWindow(th.eval, v, pos.side);
        if (searchStopped(th)) {
            aborted = true;
            break;
        }
        if (rs.gameEnd) break;

        // A node limit keeps the first poll rate: polls then come at node
        // counts that the clock does not move, so a one-thread search to a
        // node limit stops at the same node every time.
        if (limits.nodes == 0)
            adaptPollRate(rs.poll, rs.totalNodes - nodesBefore, gameClockMs() - iterationStart, rs.poll.probeCount,
                          limits.options.threads);

        if (th.pvLength[0] < LineMoves) th.pv[0][th.pvLength[0]] = 0;
        copyBestLineToSaved(rs);
        if (rs.scoredValue > -MateScore) keepScoredMove(rs, v);
        const int scoreChange = v - rs.previousIterationScore;
        rs.previousIterationScore = v;

        // Displayed depths 1 and 2; deeper lines were printed by the root search.
        if (rs.iterDepth > iterationDepth(0) && rs.iterDepth < LinesAsFoundDepth && multiPvCount(rs) < 2)
            reportBestLine(rs, rs.iterDepth - DisplayedDepthOffset, v);
        if (stopAfterIteration(rs, v, scoreChange, rs.movesToSearch)) break;
        rs.iterDepth += OnePly;
    }

    if (!aborted) {
        endParallelSearch();
        while ((rs.pondering || rs.analysing) && !searchStopped(th)) pollWhileWaiting(rs);
        aborted = searchStopped(th);
        if (!aborted) memory.lastScore = v;
    }
    int score = memory.lastScore;
    if (aborted) {
        while (th.ply > 0) unmakeSearchMove(th);
        endParallelSearch();
        if (rs.rootBest <= -MateScore) {  // no root move finished in this iteration
            restoreBestLineFromSaved(rs);
            score = rs.previousIterationScore;
        } else {
            score = rs.rootBest;
            if (rs.stop == StopRequest::MoveNow && rs.iterDepth < LinesAsFoundDepth && !rs.pondering)
                reportBestLine(rs, rs.iterDepth - DisplayedDepthOffset, rs.rootBest);
        }
        // A ponder search that ends without a ponder hit still answers a UCI
        // "stop" with its best line; the game goes on from the position
        // before the ponder move, and so does the score it remembers.
        memory.lastScore = rs.pondering ? memory.ponderSnapshot.lastScore : score;
    }

    th.poll = nullptr;
    SearchResult result = resultOf(rs, score);
    result.stop = !aborted                         ? SearchStop::Finished
                  : rs.stop == StopRequest::Abort ? SearchStop::Aborted
                                                  : SearchStop::MoveNow;
    result.pondering = rs.pondering;
    return result;
}
