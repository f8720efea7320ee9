#include "search/root.h"

#include <cstring>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/see.h"
#include "common/settings.h"
#include "eval/evaluate.h"
#include "search/limits.h"
#include "search/movepick.h"
#include "search/output.h"
#include "search/parallel.h"
#include "search/quiesce.h"
#include "search/search.h"
#include "search/tablebase_probe.h"
#include "search/timeman.h"
#include "search/tt.h"

int iterDepth = OnePly;
int rootBest = -MateScore;
int lastScore = 0;
int previousIterationScore = 0;
int rootFailHigh = 0;
int previousRootFailHigh = 0;
int stableScore = 1;
int rootMoveNumber = 1;
int rootMoveCount = 0;
int movesToSearch = 0;
int easyRecaptureSquare = -1;
int rootSide = White;
Move savedLine[LineMoves + 1];
Move displayList[256 + 1];
MultiPvLine multiPvLines[MaxMultiPv];
std::uint64_t totalNodes = 0;
RelaxedCounter<std::uint32_t> tbHits{0};
std::uint32_t searchStartMs = 0;
SearchSnapshot searchSnapshot = {-1, 0, 0};
SearchSnapshot ponderSnapshot = {-1, 0, 0};

// From this iteration on (displayed depth 3) the root search prints each new
// best line as it finds it; shallower iterations print theirs when complete.
constexpr int LinesAsFoundDepth = iterationDepth(3);

static int previousSearchSide = NoColour;  // none after a new game
static int gameEndFlag = 0;
static int rootEval = 0;                    // static evaluation of the root, centipawns

void resetSearchForNewGame() {
    previousSearchSide = NoColour;
    lastScore = 0;
    searchSnapshot = {-1, 0, 0};
    ponderSnapshot = {-1, 0, 0};
}

static int multiPvCount() { return settings.multiPv < MaxMultiPv ? settings.multiPv : MaxMultiPv; }

static int materialBalance(const Position& pos) {
    return pos.nonPawnMaterial[pos.side] - pos.nonPawnMaterial[pos.xside];
}

// The opponent has just won material and one of our pieces can take back on
// the square of its last move: such a recapture may be played quickly.
static int findEasyRecapture(const Position& pos) {
    if (searchSnapshot.gamePly < 0 || pos.historyPly != searchSnapshot.gamePly + 2 || pos.historyPly < 1)
        return -1;
    if (materialBalance(pos) >= searchSnapshot.balance - 200) return -1;
    Move last = pos.undo[pos.historyPly - 1].move;
    if (last == 0) return -1;
    Square target = toSquare(last);
    return countAttackers(pos, target, pos.side) == 1 ? target : -1;
}

// Root moves: evasions when in check, otherwise captures by their generation
// scores followed by the quiet moves; then the ordering bands of the picker.
static void generateRootMoves(Position& pos) {
    pos.ply = 0;
    if (inCheck(pos)) {
        genScoredMoves(pos);  // in check: the evasions
    } else {
        genScoredCaptures(pos);
        sortMoves(pos, pos.firstMove[0], pos.firstMove[1]);
        // Generate the quiet moves as if one ply deeper so that they land
        // behind the captures, then take them into the root list.
        pos.ply = 1;
        genQuiet(pos);
        pos.firstMove[1] = pos.firstMove[2];
        pos.ply = 0;
    }
    orderMoveList(pos, 0);

    // The stored move of the root goes first; the moves before it shift down.
    const TransEntry* entry = ttFindRootEntry(pos);
    const Move hash = entry ? ttEntryMove(*entry) & MoveIdentity : 0;
    const int first = pos.firstMove[0], end = pos.firstMove[1];
    if (hash != 0) {
        for (int i = first; i < end; ++i) {
            if ((pos.moveList[i].move & MoveIdentity) != hash) continue;
            MoveEntry found = pos.moveList[i];
            for (int j = i; j > first; --j) pos.moveList[j] = pos.moveList[j - 1];
            pos.moveList[first] = found;
            break;
        }
    }
}

// The display order of the legal root moves for the current-move lines: the
// first six and the best of the last iteration, then captures, then quiet
// moves by history and piece-square gain.
static void buildDisplayList(Position& pos) {
    const int first = pos.firstMove[0], end = pos.firstMove[1];
    pos.ply = 1;
    pos.firstMove[2] = pos.firstMove[1];
    for (int i = first; i < end; ++i) {
        Move m = pos.moveList[i].move;
        if (!makeMove(pos, m)) continue;
        unmakeMove(pos);
        U32 key;
        if (i - first < 6 || pos.moveList[i].score != 0) {
            key = 0xFFFFFFFFu;
        } else if (m & CaptureOrPromotion) {
            key = 0xFFFFFFFEu;
        } else {
            PieceCode piece = pos.board[fromSquare(m)];
            int row = (typeOf(piece) + 6 * colourOf(piece)) * 64;
            key = 128u * history[toSquare(m) * 64 + piece] +
                  U32(orderPst[row + toSquare(m)] - orderPst[row + fromSquare(m)] + 64);
        }
        MoveEntry& slot = pos.moveList[pos.firstMove[2]++];
        slot.move = m;
        slot.score = key;
    }
    sortMoves(pos, pos.firstMove[1], pos.firstMove[2]);
    int n = 0;
    for (int i = pos.firstMove[1]; i < pos.firstMove[2] && n < 256; ++i) displayList[n++] = pos.moveList[i].move;
    displayList[n] = 0;
    pos.ply = 0;
    for (int i = first; i < end; ++i) pos.moveList[i].score = 0;
}

// Milliseconds since runSearch began.
static std::uint32_t searchMs() { return gameClockMs() - searchStartMs; }

// Number of the move in the display order, as the current-move line shows it.
static int displayNumber() { return movesToSearch - rootMoveCount + rootMoveNumber; }

static void showCurrentMove(int number) {
    if (number < 1 || number > 256 || displayList[number - 1] == 0) return;
    printCurrentMove(displayList[number - 1], number, totalNodes);
}

// Puts a root move that failed high at its display number, so that the
// current-move line names it.
static void moveIntoDisplaySlot(Move move, int number) {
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

static bool allowedBySearchMoves(Move move) {
    if (searchMovesText[0] == 0) return true;
    const char* coord = moveToCoord(move);
    const std::size_t length = std::strlen(coord);
    const char* p = searchMovesText;
    while (*p) {
        while (*p == ' ' || *p == '\t') ++p;
        const char* word = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        std::size_t wordLength = std::size_t(p - word);
        if (wordLength == length) {
            bool same = true;
            for (std::size_t i = 0; i < length && same; ++i) {
                char a = word[i], b = coord[i];
                if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
                if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
                same = a == b;
            }
            if (same) return true;
        }
    }
    return false;
}

// Inserts the root move's line among the MultiPV records, best first. The
// move's own earlier line leaves, or else the last one when all are taken.
static void insertMultiPvLine(const Position& pos, Move move, int v, int depth) {
    const int lines = multiPvCount();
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
    int childMoves = pos.pvLength[1] - 1;
    line.moves[0] = move;
    int n = 1;
    for (int i = 0; i < childMoves && n < maxMoves && n < LineMoves; ++i) line.moves[n++] = pos.pv[1][1 + i];
    line.moves[n] = 0;
    line.score = v;
    line.depth = depth - DisplayedDepthOffset;
    line.selDepth = pos.selDepth;
    line.timeMs = searchMs();
    line.nodes = totalNodes;
    line.tbHits = tbHits;
}

// The best line: the move and the child's line (pv row 1 holds pvLength[1]
// - 1 moves), no longer than the displayed depth but at least the move.
static void takeBestLine(Position& pos, Move move, int depth) {
    int displayed = displayedDepth(depth);
    int length = displayed < 1 ? 1 : displayed;
    if (pos.pvLength[1] < length) length = pos.pvLength[1];
    if (length > LineMoves) length = LineMoves;
    pos.pv[0][0] = move;
    for (int i = 1; i < length; ++i) pos.pv[0][i] = pos.pv[1][i];
    pos.pvLength[0] = length;
}

// A drawn tablebase root in a game with a move count to reach, where the
// side to move has no pawns and no more pieces than the opponent (or one
// minor piece): captures are preferred, simplifying the draw.
static bool prefersCaptures(const Position& pos) {
    if (tbMaxPieces != -2 || timeControl.movesPerControl <= 0 || gameControl.pondering || analysisMode) return false;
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

int rootSearch(int depth) {
    Position& pos = game;
    const bool uci = hasFlag(FlagUci);
    const int lines = multiPvCount();
    if (uci && displayedDepth(depth) > 0 && (lines < 2 || depth >= LinesAsFoundDepth))
        printIterationStart(displayedDepth(depth));

    buildDisplayList(pos);

    const int first = pos.firstMove[0];
    rootMoveCount = pos.firstMove[1] - first;
    int alpha = -MateScore, best = -MateScore;
    const bool captureFirst = prefersCaptures(pos);
    Move bestMove = 0;
    bool searchedOne = false;
    rootMoveNumber = 1;
    movesToSearch = rootMoveCount;

    for (int i = first; i < pos.firstMove[1]; ++i, ++rootMoveNumber) {
        pos.nodes = 0;
        pollSearch();
        if (searchStopped(pos)) return 0;

        const Move move = pos.moveList[i].move;
        if (!allowedBySearchMoves(move)) {
            movesToSearch--;
            continue;
        }
        int d = depth - OnePly;
        const int rank = rankOf(toSquare(move));
        if (isPawnMove(move) && rank == (pos.side == White ? 6 : 1) && seeNotLosing(pos, move)) d = depth;
        if (!makeMove(pos, move)) {
            movesToSearch--;
            continue;
        }
        // A drawn tablebase root never searches a move that gives up the draw.
        int v;
        if (tbMaxPieces == -2) {
            if (!probeRootChild(pos, &v)) {
                tbMaxPieces = tablebaseMaxPieces;
            } else if (v != 0) {
                unmakeMove(pos);
                continue;
            }
        }
        const bool givesCheck = inCheck(pos);
        if (givesCheck) d = depth;

        if (pos.pieceTotal <= tbMaxPieces && pos.castling == 0 && probeRootChild(pos, &v)) {
            if (uci) showCurrentMove(displayNumber());
            v = -v;
            pos.pvLength[1] = 1;
        } else if (!searchedOne) {
            if (uci && searchMs() > 1000) showCurrentMove(displayNumber());
            v = d < OnePly ? -quiesce(pos, -MateScore, -alpha, QuiesceDepthPV)
                           : -searchPV(pos, -MateScore, -alpha, d, rootEval);
            searchedOne = true;
        } else if (d < OnePly) {
            v = -quiesce(pos, -MateScore, -alpha, QuiesceDepthPV);
        } else {
            v = givesCheck ? -searchCheck(pos, -alpha - 1, -alpha, d, NodeFlags)
                           : -searchZW(pos, -alpha - 1, -alpha, d, NodeFlags);
            if (v > alpha) {
                if (searchStopped(pos)) {
                    unmakeMove(pos);
                    return 0;
                }
                moveIntoDisplaySlot(move, displayNumber());
                if (uci && searchMs() > 1000) showCurrentMove(displayNumber());
                rootFailHigh = 1;
                v = -searchPV(pos, -MateScore, -alpha, d, rootEval);
            } else if (uci) {
                // Every fourth move once a second has passed, every move after ten.
                const std::uint32_t now = searchMs();
                if (now > 1000 && (rootMoveNumber % 4 == 0 || now > 10000)) showCurrentMove(displayNumber());
            }
        }
        unmakeMove(pos);
        totalNodes += std::uint64_t(std::uint32_t(pos.nodes));
        if (searchStopped(pos)) return 0;
        if (captureFirst) v = preferCapture(v, alpha, move, bestMove);

        const bool newBest = v > best;
        if (newBest) {
            best = v;
            rootBest = v;
        }
        if (v > alpha) {
            pos.moveList[i].score = U32(v + MateScore);
            if (newBest) {
                takeBestLine(pos, move, depth);
                bestMove = move;
            }
            if (lines < 2) {
                alpha = v;
                if (depth >= LinesAsFoundDepth) printSearchInfo(depth - DisplayedDepthOffset, v);
            } else {
                insertMultiPvLine(pos, move, v, depth);
                int used = 0;
                while (used < lines && multiPvLines[used].depth >= 0) ++used;
                if (used == lines) alpha = multiPvLines[lines - 1].score;
                if (depth >= LinesAsFoundDepth) printMultiPv();
            }
        }
    }

    if (best == -MateScore) {
        gameEndFlag = 1;
        return inCheck(pos) ? -MateScore : drawScore[pos.side];
    }
    if (pos.fifty >= FiftyMovePlies) {
        gameEndFlag = 1;
        return drawScore[pos.side];
    }
    sortMoves(pos, first, pos.firstMove[1]);
    return best;
}

// Lazy evaluation window (pawns) by the sign of the root score for White.
static void setLazyWindow(int v, int side) {
    int forWhite = side == White ? v : -v;
    if (forWhite > 0) {
        lazyLow = -3;
        lazyHigh = 4;
    } else if (forWhite == 0) {
        lazyLow = -3;
        lazyHigh = 3;
    } else {
        lazyLow = -4;
        lazyHigh = 3;
    }
}

static void copyBestLineToSaved(const Position& pos) {
    int n = pos.pvLength[0] < LineMoves ? pos.pvLength[0] : LineMoves;
    for (int i = 0; i < n; ++i) savedLine[i] = pos.pv[0][i];
    savedLine[n] = 0;
}

static void restoreBestLineFromSaved(Position& pos) {
    int n = 0;
    while (n < LineMoves && savedLine[n]) {
        pos.pv[0][n] = savedLine[n];
        ++n;
    }
    pos.pvLength[0] = n;
}

void runSearch() {
    Position& pos = game;
    searchAnalysing = analysisMode;
    searching = 1;
    iterDepth = OnePly;
    beginParallelSearch(pos);
    stopRequest = StopNone;

    totalNodes = 1;
    tbHits = 0;
    rootSide = pos.side;
    prepareSearchTables(settings.pruningLevel, pos.side, settings.drawContempt);

    pos.ply = 0;
    clearKillers(pos);
    resetHistory();
    ttNewSearch();

    tbMaxPieces = rootTablebaseLimit(pos);

    updateAverageLag(timeControl.lagEstimate);
    lowTime = isLowOnTime(timeControl, pos.side, avgLag);

    searchStartMs = gameClockMs();
    extraTime = 0;
    if (timeControl.moveTimeLimit != 0 && !gameControl.pondering) allocateTime();

    pos.pvLength[0] = 0;
    savedLine[0] = 0;

    easyRecaptureSquare = findEasyRecapture(pos);
    SearchSnapshot& snapshot = gameControl.pondering ? ponderSnapshot : searchSnapshot;
    snapshot.gamePly = pos.historyPly;
    snapshot.balance = materialBalance(pos);
    if (gameControl.pondering) snapshot.lastScore = lastScore;

    if (settings.multiPv > 1)
        for (MultiPvLine& line : multiPvLines) line.depth = -1;

    if (previousSearchSide != NoColour && previousSearchSide != pos.side && !hasFlag(FlagPreserveHash))
        ttClearAll();
    previousSearchSide = pos.side;

    lazyLow = -64;
    lazyHigh = 64;

    generateRootMoves(pos);
    rootEval = evaluate(pos);

    rootFailHigh = 0;
    stableScore = 1;
    previousIterationScore = lastScore;
    resetPollRate();
    startPollClock(gameClockMs());

    bool aborted = false;
    int v = 0;
    const int lastDepth = iterationDepth(timeControl.maxDepth);
    while (iterDepth <= lastDepth) {
        const std::uint64_t nodesBefore = totalNodes;
        const std::uint32_t iterationStart = gameClockMs();
        previousRootFailHigh = rootFailHigh;
        rootFailHigh = 0;
        gameEndFlag = 0;
        rootBest = -MateScore;
        pos.selDepth = iterDepth;
        tbProbeCount = 0;

        v = rootSearch(iterDepth);
        if (iterDepth >= 6 * OnePly) setLazyWindow(v, pos.side);
        if (searchStopped(pos)) {
            aborted = true;
            break;
        }
        if (gameEndFlag) break;

        adaptPollRate(totalNodes - nodesBefore, gameClockMs() - iterationStart, tbProbeCount, settings.threads);

        if (pos.pvLength[0] < LineMoves) pos.pv[0][pos.pvLength[0]] = 0;
        copyBestLineToSaved(pos);
        const int scoreChange = v - previousIterationScore;
        previousIterationScore = v;

        // Displayed depths 1 and 2; deeper lines were printed by the root search.
        if (iterDepth > iterationDepth(0) && iterDepth < LinesAsFoundDepth && settings.multiPv < 2)
            printSearchInfo(iterDepth - DisplayedDepthOffset, v);
        if (stopAfterIteration(v, scoreChange, movesToSearch)) break;
        iterDepth += OnePly;
    }

    if (!aborted) {
        endParallelSearch();
        while ((gameControl.pondering || analysisMode) && !searchStopped(pos)) pollWhileWaiting();
        aborted = searchStopped(pos);
        if (!aborted) lastScore = v;
    }
    if (aborted) {
        while (pos.ply > 0) unmakeMove(pos);
        endParallelSearch();
        if (gameControl.pondering) {
            pos.pvLength[0] = 0;
            lastScore = ponderSnapshot.lastScore;
        } else if (rootBest <= -MateScore) {  // no root move finished in this iteration
            restoreBestLineFromSaved(pos);
            lastScore = previousIterationScore;
        } else {
            lastScore = rootBest;
            if (stopRequest == StopMoveNow && iterDepth < LinesAsFoundDepth)
                printSearchInfo(iterDepth - DisplayedDepthOffset, rootBest);
        }
    }

    searching = 0;
    pos.nodes = std::int32_t(totalNodes & 0x7FFFFFFF);
}
