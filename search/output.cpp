#include "search/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/settings.h"
#include "search/limits.h"
#include "search/ordering.h"
#include "search/quiesce.h"
#include "search/root.h"
#include "search/search.h"
#include "search/tt.h"
#include "platform/console_out.h"

// Text of the last thinking line, kept for the reprint at a ponder hit.
constexpr int LineSize = 4096;
static char lastLine[LineSize] = "";

// Appends formatted text, never past the end of the buffer.
static void appendText(char* buffer, int* used, const char* format, ...) {
    if (*used >= LineSize - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer + *used, std::size_t(LineSize - *used), format, args);
    va_end(args);
    if (n > 0) *used = *used + n < LineSize - 1 ? *used + n : LineSize - 1;
}

// Mate scores count plies to the mate from the root, the UCI line full moves.
const char* uciScoreKind(int score, int* value) {
    if (!isMateScore(score)) {
        *value = score;
        return "cp";
    }
    *value = score > 0 ? (MateScore + 1 - score) / 2 : (-MateScore - 1 - score) / 2;
    return "mate";
}

static int printedScore(int score) { return tbMaxPieces == -2 ? 0 : score; }

static int nodesPerSecond(std::uint64_t nodes, std::uint32_t elapsedMs) {
    double seconds = (elapsedMs > 0 ? elapsedMs : 1) * 0.001;
    return int(double(nodes) / seconds);
}

// The generated move of the position with the same identity (squares,
// promotion, castling) as `move`, or 0. The moves are generated one ply
// deeper than the position's own ply, so that the lists in use (the root
// moves above all) stay as they are.
static Move playableMove(Position& pos, Move move) {
    const Move identity = move & MoveIdentity;
    if (identity == 0) return 0;
    pos.ply++;
    genAllOrEvasions(pos, searchPromotions());
    Move found = 0;
    for (int i = pos.firstMove[pos.ply]; i < pos.firstMove[pos.ply + 1] && !found; ++i)
        if ((pos.moveList[i].move & MoveIdentity) == identity) found = pos.moveList[i].move;
    pos.ply--;
    return found;
}

// The stored move of the position's table entry when it may extend the line:
// a piece of the side to move on its from-square, none on its to-square, and
// squares unlike every move already in the line.
static Move tableExtension(const Position& pos, const Move* line, int length) {
    const TransEntry* entry = ttFindRootEntry(pos);
    if (!entry) return 0;
    Move m = ttEntryMove(*entry);
    if (m == 0 || !isColour(pos.board[fromSquare(m)], pos.side) || isColour(pos.board[toSquare(m)], pos.side))
        return 0;
    for (int i = 0; i < length; ++i)
        if (fromSquare(line[i]) == fromSquare(m) && toSquare(line[i]) == toSquare(m)) return 0;
    return m;
}

// Checking the best line generates moves in the slots above the lists in
// use. Those slots still hold scores that the quiescence search reads (its
// check generators write none), so the slots and the list bounds are copied
// before and put back after: printing never changes what the search does.
// Held statically: no allocation per line.
struct MoveListCopy {
    int from;
    MoveEntry slots[MoveListSlots];
    std::int32_t firstMove[MaxPly];
};
static MoveListCopy listCopy;

static void saveMoveLists(const Position& pos) {
    listCopy.from = pos.firstMove[pos.ply + 1];
    std::memcpy(listCopy.slots, pos.moveList + listCopy.from, sizeof(MoveEntry) * (MoveListSlots - listCopy.from));
    std::memcpy(listCopy.firstMove, pos.firstMove, sizeof pos.firstMove);
}

static void restoreMoveLists(Position& pos) {
    std::memcpy(pos.moveList + listCopy.from, listCopy.slots, sizeof(MoveEntry) * (MoveListSlots - listCopy.from));
    std::memcpy(pos.firstMove, listCopy.firstMove, sizeof pos.firstMove);
}

// Appends the best line's moves, checking each one by playing it.
static void appendBestLine(Position& pos, char* text, int* used, int depth, bool uci) {
    saveMoveLists(pos);
    Move* line = pos.pv[0];
    int made = 0;
    // Each move is generated one ply deeper than the position it is made in.
    while (made < MaxSearchPly - 1) {
        if (made == pos.pvLength[0]) {
            if (made >= depth / OnePly) break;
            Move extension = tableExtension(pos, line, made);
            if (!extension) break;
            line[made] = extension;
            pos.pvLength[0] = made + 1;
        }
        Move m = playableMove(pos, line[made]);
        char san[16] = "";
        if (m && !uci) std::snprintf(san, sizeof san, "%s", moveToSan(pos, m));
        if (!m || !makeMove(pos, m)) {
            pos.pvLength[0] = made;
            break;
        }
        line[made] = m;
        made++;
        if (uci)
            appendText(text, used, " %s", moveToCoord(m));
        else
            appendText(text, used, " %s%s", san, inCheck(pos) ? "+" : "");
    }
    if (pos.pvLength[0] > made) pos.pvLength[0] = made;
    for (int i = 0; i < made; ++i) unmakeMove(pos);
    restoreMoveLists(pos);
}

void printSearchInfo(int depth, int score) {
    const bool post = hasFlag(FlagPost);
    if (depth < 1) {
        if (post && lastLine[0]) {
            out("%s\n", lastLine);
            outFlush();
        }
        return;
    }
    const bool uci = hasFlag(FlagUci);
    const std::uint32_t elapsed = gameClockMs() - searchStartMs;
    score = printedScore(score);
    int used = 0;
    lastLine[0] = 0;
    if (uci) {
        int value;
        const char* kind = uciScoreKind(score, &value);
        appendText(lastLine, &used, "info score %s %d depth %d seldepth %d time %ld nodes %llu nps %d tbhits %u pv",
                   kind, value, depth / OnePly, game.selDepth / OnePly, long(elapsed), (unsigned long long)totalNodes,
                   nodesPerSecond(totalNodes, elapsed), unsigned(tbHits));
    } else {
        appendText(lastLine, &used, "%2d %5d %6ld %llu  ", depth / OnePly, score, long(elapsed / 10),
                   (unsigned long long)totalNodes);
    }
    if (game.pvLength[0] > 0) appendBestLine(game, lastLine, &used, depth, uci);
    if (post) {
        out("%s\n", lastLine);
        outFlush();
    }
}

void printIterationStart(int plies) {
    out("info depth %d seldepth %d\n", plies, plies);
    outFlush();
}

void printCurrentMove(Move move, int number, std::uint64_t nodes) {
    out("info currmove %s currmovenumber %d nodes %llu\n", moveToCoord(move), number,
                (unsigned long long)nodes);
    outFlush();
}

void printMultiPv() {
    if (!hasFlag(FlagPost)) return;
    int lines = settings.multiPv < MaxMultiPv ? settings.multiPv : MaxMultiPv;
    for (int k = 0; k < lines; ++k) {
        const MultiPvLine& line = multiPvLines[k];
        if (line.depth < 1) break;
        char text[LineSize];
        int used = 0;
        int value;
        const char* kind = uciScoreKind(printedScore(line.score), &value);
        appendText(text, &used, "info multipv %d score %s %d depth %d seldepth %d time %ld nodes %llu nps %d tbhits %u pv",
                   k + 1, kind, value, line.depth / OnePly, line.selDepth / OnePly, long(line.timeMs),
                   (unsigned long long)line.nodes, nodesPerSecond(line.nodes, line.timeMs), unsigned(line.tbHits));
        for (int i = 0; i < LineMoves && line.moves[i]; ++i) appendText(text, &used, " %s", moveToCoord(line.moves[i]));
        out("%s\n", text);
    }
    outFlush();
}

void printAnalysisStatus() {
    const std::uint32_t elapsed = gameClockMs() - searchStartMs;
    const Position& pos = game;
    int index = rootMoveNumber - 1;
    int count = pos.firstMove[1] - pos.firstMove[0];
    Move current = index >= 0 && index < count ? pos.moveList[pos.firstMove[0] + index].move : 0;
    out("stat01: %ld %llu %d %d %d %s\n", long(elapsed / 10),
        (unsigned long long)(totalNodes + std::uint64_t(pos.nodes)), displayedDepth(iterDepth),
                rootMoveCount - rootMoveNumber, rootMoveCount, current ? moveToCoord(current) : "");
    outFlush();
}
