// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/output.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "search/tt.h"

// A drawn tablebase root shows its draw as 0 whatever the contempt.
static int reportedScore(const RootSearch& rs, int score) {
    return rs.context.tbMaxPieces == DrawnTablebaseRoot ? 0 : score;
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
// a piece of the side to move on its from-square, none on its to-square (but
// for a Chess960 castling, which may land on its own rook or stay), and
// squares unlike every move already in the line.
static Move tableExtension(const Position& pos, const Move* line, int length) {
    const TransEntry* entry = ttFindRootEntry(pos);
    if (!entry) return 0;
    Move m = ttEntryMove(*entry);
    if (m == 0 || !isColour(pos.board[fromSquare(m)], pos.side) ||
        (!isCastling(m) && isColour(pos.board[toSquare(m)], pos.side)))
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

// Checks the best line by playing it, and copies it with each move's SAN
// into the report.
static void checkBestLine(RootSearch& rs, LineReport& report, int depth) {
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
        char* san = report.san[made];
        if (m) std::snprintf(san, LineSanSize, "%s", moveToSan(pos, m));
        if (!m || !makeSearchMove(th, m)) {
            th.pvLength[0] = made;
            break;
        }
        if (inCheck(pos)) {
            const std::size_t n = std::strlen(san);
            if (n + 1 < std::size_t(LineSanSize)) {
                san[n] = '+';
                san[n + 1] = '\0';
            }
        }
        line[made] = m;
        report.moves[made] = m;
        made++;
    }
    if (th.pvLength[0] > made) th.pvLength[0] = made;
    report.length = made;
    for (int i = 0; i < made; ++i) unmakeSearchMove(th);
    restoreMoveLists(th, rs.savedLists);
}

static std::uint32_t searchMs(const RootSearch& rs) { return gameClockMs() - rs.startMs; }

void reportBestLine(RootSearch& rs, int depth, int score) {
    SearchThread& th = *rs.th;
    LineReport& report = rs.line;
    report.depth = depth;
    report.score = reportedScore(rs, score);
    report.timeMs = searchMs(rs);
    report.nodes = rs.totalNodes;
    report.selDepth = th.selDepth;
    report.tbHits = rs.context.tbHits;
    report.length = 0;
    if (th.pvLength[0] > 0) checkBestLine(rs, report, depth);
    if (rs.reporter.bestLine) rs.reporter.bestLine(rs.reporter.owner, report);
}

void reportIterationStart(const RootSearch& rs, int plies) {
    if (rs.reporter.iterationStart) rs.reporter.iterationStart(rs.reporter.owner, plies);
}

void reportCurrentMove(const RootSearch& rs, Move move, int number) {
    if (rs.reporter.currentMove) rs.reporter.currentMove(rs.reporter.owner, move, number, rs.totalNodes);
}

void reportMultiPv(const RootSearch& rs) {
    if (!rs.reporter.multiPv) return;
    const int lines = rs.limits->options.multiPv < MaxMultiPv ? rs.limits->options.multiPv : MaxMultiPv;
    MultiPvLine shown[MaxMultiPv];
    int count = 0;
    for (; count < lines && rs.multiPvLines[count].depth >= 1; ++count) {
        shown[count] = rs.multiPvLines[count];
        shown[count].score = reportedScore(rs, shown[count].score);
    }
    rs.reporter.multiPv(rs.reporter.owner, shown, count);
}

void reportPonderHit(const RootSearch& rs) {
    if (rs.reporter.ponderHit) rs.reporter.ponderHit(rs.reporter.owner);
}

void reportStatus(const RootSearch& rs) {
    if (!rs.reporter.status) return;
    const SearchThread& th = *rs.th;
    const MoveStack& list = th.list;
    const int index = rs.rootMoveNumber - 1;
    const int count = list.first[1] - list.first[0];
    SearchStatus status;
    status.timeMs = searchMs(rs);
    status.nodes = rs.totalNodes + std::uint64_t(th.nodes);
    status.depth = displayedDepth(rs.iterDepth);
    status.movesLeft = rs.rootMoveCount - rs.rootMoveNumber;
    status.moveCount = rs.rootMoveCount;
    status.currentMove = index >= 0 && index < count ? list.entry[list.first[0] + index].move : 0;
    status.bestMove = th.pvLength[0] >= 1 ? th.pv[0][0] : 0;
    rs.reporter.status(rs.reporter.owner, status);
}
