#include "search/output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/settings.h"
#include "platform/console_out.h"
#include "search/parallel.h"
#include "search/tt.h"

constexpr int LineSize = ThinkingLineSize;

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
    *value = score > 0 ? movesToMate(score) : -movesToMate(-score);
    return "mate";
}

// A drawn tablebase root shows its draw as 0 whatever the contempt.
static int printedScore(const RootSearch& rs, int score) {
    return rs.context.tbMaxPieces == DrawnTablebaseRoot ? 0 : score;
}

static int nodesPerSecond(std::uint64_t nodes, std::uint32_t elapsedMs) {
    double seconds = (elapsedMs > 0 ? elapsedMs : 1) * 0.001;
    return int(double(nodes) / seconds);
}

// The generated move of the position with the same identity (squares,
// promotion, castling) as `move`, or 0. The moves are generated one ply
// deeper than the record's ply, so that the lists in use (the root
// moves above all) stay as they are.
static Move playableMove(SearchThread& th, Move move) {
    Position& pos = th.pos;
    MoveStack& list = th.list;
    const Move identity = move & MoveIdentity;
    if (identity == 0) return 0;
    const int ply = th.ply + 1;
    genAllOrEvasions(pos, list, ply, th.context->promotions);
    Move found = 0;
    for (int i = list.first[ply]; i < list.first[ply + 1] && !found; ++i)
        if ((list.entry[i].move & MoveIdentity) == identity) found = list.entry[i].move;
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
// The copy is the root search's own stack: no allocation per line.
static void saveMoveLists(const SearchThread& th, MoveStack& copy) {
    const int from = th.list.first[th.ply + 1];
    std::memcpy(copy.entry + from, th.list.entry + from, sizeof(MoveEntry) * std::size_t(MoveListSlots - from));
    std::memcpy(copy.first, th.list.first, sizeof copy.first);
}

static void restoreMoveLists(SearchThread& th, const MoveStack& copy) {
    std::memcpy(th.list.first, copy.first, sizeof copy.first);
    const int from = th.list.first[th.ply + 1];
    std::memcpy(th.list.entry + from, copy.entry + from, sizeof(MoveEntry) * std::size_t(MoveListSlots - from));
}

// Appends the best line's moves, checking each one by playing it.
static void appendBestLine(RootSearch& rs, char* text, int* used, int depth, bool uci) {
    SearchThread& th = *rs.th;
    Position& pos = th.pos;
    saveMoveLists(th, rs.savedLists);
    Move* line = th.pv[0];
    int made = 0;
    // Each move is generated one ply deeper than the position it is made in.
    while (made < MaxSearchPly - 1) {
        if (made == th.pvLength[0]) {
            if (made >= depth / OnePly) break;
            Move extension = tableExtension(pos, line, made);
            if (!extension) break;
            line[made] = extension;
            th.pvLength[0] = made + 1;
        }
        Move m = playableMove(th, line[made]);
        char san[16] = "";
        if (m && !uci) std::snprintf(san, sizeof san, "%s", moveToSan(pos, m));
        if (!m || !makeSearchMove(th, m)) {
            th.pvLength[0] = made;
            break;
        }
        line[made] = m;
        made++;
        if (uci)
            appendText(text, used, " %s", moveToCoord(m));
        else
            appendText(text, used, " %s%s", san, inCheck(pos) ? "+" : "");
    }
    if (th.pvLength[0] > made) th.pvLength[0] = made;
    for (int i = 0; i < made; ++i) unmakeSearchMove(th);
    restoreMoveLists(th, rs.savedLists);
}

void printSearchInfo(RootSearch& rs, int depth, int score) {
    char* lastLine = rs.lastLine;
    SearchThread& th = *rs.th;
    const bool post = hasFlag(FlagPost);
    if (depth < 1) {
        if (post && lastLine[0]) {
            out("%s\n", lastLine);
            outFlush();
        }
        return;
    }
    const bool uci = hasFlag(FlagUci);
    const std::uint32_t elapsed = gameClockMs() - rs.startMs;
    const std::uint64_t totalNodes = rs.totalNodes;
    score = printedScore(rs, score);
    int used = 0;
    lastLine[0] = 0;
    if (uci) {
        int value;
        const char* kind = uciScoreKind(score, &value);
        appendText(lastLine, &used, "info score %s %d depth %d seldepth %d time %ld nodes %llu nps %d tbhits %u pv",
                   kind, value, depth / OnePly, th.selDepth / OnePly, long(elapsed), (unsigned long long)totalNodes,
                   nodesPerSecond(totalNodes, elapsed), unsigned(rs.context.tbHits));
    } else {
        appendText(lastLine, &used, "%2d %5d %6ld %llu  ", depth / OnePly, score, long(elapsed / 10),
                   (unsigned long long)totalNodes);
    }
    if (th.pvLength[0] > 0) appendBestLine(rs, lastLine, &used, depth, uci);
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

void printMultiPv(const RootSearch& rs) {
    if (!hasFlag(FlagPost)) return;
    int lines = settings.multiPv < MaxMultiPv ? settings.multiPv : MaxMultiPv;
    for (int k = 0; k < lines; ++k) {
        const MultiPvLine& line = rs.multiPvLines[k];
        if (line.depth < 1) break;
        char text[LineSize];
        int used = 0;
        int value;
        const char* kind = uciScoreKind(printedScore(rs, line.score), &value);
        appendText(text, &used, "info multipv %d score %s %d depth %d seldepth %d time %ld nodes %llu nps %d tbhits %u pv",
                   k + 1, kind, value, line.depth / OnePly, line.selDepth / OnePly, long(line.timeMs),
                   (unsigned long long)line.nodes, nodesPerSecond(line.nodes, line.timeMs), unsigned(line.tbHits));
        for (int i = 0; i < LineMoves && line.moves[i]; ++i) appendText(text, &used, " %s", moveToCoord(line.moves[i]));
        out("%s\n", text);
    }
    outFlush();
}

void printAnalysisStatus() {
    const SearchThread* th = rootSearchThread();
    if (!th || !th->root) return;
    const RootSearch& rs = *th->root;
    const std::uint32_t elapsed = gameClockMs() - rs.startMs;
    const MoveStack& list = th->list;
    int index = rs.rootMoveNumber - 1;
    int count = list.first[1] - list.first[0];
    Move current = index >= 0 && index < count ? list.entry[list.first[0] + index].move : 0;
    out("stat01: %ld %llu %d %d %d %s\n", long(elapsed / 10),
        (unsigned long long)(rs.totalNodes + std::uint64_t(th->nodes)), displayedDepth(rs.iterDepth),
        rs.rootMoveCount - rs.rootMoveNumber, rs.rootMoveCount, current ? moveToCoord(current) : "");
    outFlush();
}

Move runningSearchBestMove() {
    const SearchThread* th = rootSearchThread();
    if (!th || !th->root || th->pvLength[0] < 1) return 0;
    return th->pv[0][0];
}
