// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/search_lines.h"

#include <cstdarg>
#include <cstdio>

#include "board/notation.h"
#include "common/settings.h"
#include "platform/console_out.h"
#include "search/values.h"
#include "search/wdl.h"
#include "shell/game.h"
#include "shell/game_control.h"

namespace {

constexpr int LineSize = 4096;  // bytes of a printed line, terminator included

// The last thinking line, printed again at a ponder hit.
char lastLine[LineSize];

// Appends formatted text, never past the end of the buffer.
void appendText(char* buffer, int* used, const char* format, ...) {
    if (*used >= LineSize - 1) return;
    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(buffer + *used, std::size_t(LineSize - *used), format, args);
    va_end(args);
    if (n > 0) *used = *used + n < LineSize - 1 ? *used + n : LineSize - 1;
}

int nodesPerSecond(std::uint64_t nodes, std::uint32_t elapsedMs) {
    double seconds = (elapsedMs > 0 ? elapsedMs : 1) * 0.001;
    return int(double(nodes) / seconds);
}

// The score field of a UCI line, "score cp 34" or "score mate 3", and with
// UCI_ShowWDL the chances per mille after it ("wdl 412 501 87") for the
// material of the root position.
void appendUciScore(char* buffer, int* used, const Game& game, int score) {
    int value;
    const char* kind = uciScoreKind(score, &value);
    appendText(buffer, used, "score %s %d", kind, value);
    if (!hasFlag(FlagShowWdl)) return;
    const WdlChances c = wdlOfScore(score, wdlMaterial(game.pos));
    appendText(buffer, used, " wdl %d %d %d", c.win, c.draw, c.loss);
}

// The fields of a UCI line after its score, up to "pv": the same for the
// best line (LineReport) and each MultiPV line (MultiPvLine).
template <class Line>
void appendUciCounts(char* buffer, int* used, const Line& line) {
    appendText(buffer, used, " depth %d seldepth %d time %ld nodes %llu nps %d tbhits %u pv", line.depth / OnePly,
               line.selDepth / OnePly, long(line.timeMs), (unsigned long long)line.nodes,
               nodesPerSecond(line.nodes, line.timeMs), unsigned(line.tbHits));
}

void iterationStart(void*, int plies) {
    if (!hasFlag(FlagUci)) return;
    out("info depth %d seldepth %d\n", plies, plies);
    outFlush();
}

void currentMove(void* owner, Move move, int number, std::uint64_t nodes) {
    if (!hasFlag(FlagUci)) return;
    const Game& game = *static_cast<const Game*>(owner);
    out("info currmove %s currmovenumber %d nodes %llu\n", frontEndMoveText(game, move), number,
        (unsigned long long)nodes);
    outFlush();
}

void bestLine(void* owner, const LineReport& line) {
    const Game& game = *static_cast<const Game*>(owner);
    const bool uci = hasFlag(FlagUci);
    int used = 0;
    lastLine[0] = 0;
    if (uci) {
        appendText(lastLine, &used, "info ");
        appendUciScore(lastLine, &used, game, line.score);
        appendUciCounts(lastLine, &used, line);
    } else {
        appendText(lastLine, &used, "%2d %5d %6ld %llu  ", line.depth / OnePly, line.score, long(line.timeMs / 10),
                   (unsigned long long)line.nodes);
    }
    for (int i = 0; i < line.length; ++i) {
        if (uci)
            appendText(lastLine, &used, " %s", frontEndMoveText(game, line.moves[i]));
        else
            appendText(lastLine, &used, " %s", line.san[i]);
    }
    if (hasFlag(FlagPost)) {
        out("%s\n", lastLine);
        outFlush();
    }
}

void multiPv(void* owner, const MultiPvLine* lines, int count) {
    if (!hasFlag(FlagPost)) return;
    const Game& game = *static_cast<const Game*>(owner);
    for (int k = 0; k < count; ++k) {
        const MultiPvLine& line = lines[k];
        char text[LineSize];
        int used = 0;
        appendText(text, &used, "info multipv %d ", k + 1);
        appendUciScore(text, &used, game, line.score);
        appendUciCounts(text, &used, line);
        for (int i = 0; i < LineMoves && line.moves[i]; ++i)
            appendText(text, &used, " %s", frontEndMoveText(game, line.moves[i]));
        out("%s\n", text);
    }
    outFlush();
}

void ponderHit(void*) {
    if (hasFlag(FlagPost) && lastLine[0]) {
        out("%s\n", lastLine);
        outFlush();
    }
}

// The owner is the game whose handler asked for the status.
void status(void* owner, const SearchStatus& s) {
    Game& game = *static_cast<Game*>(owner);
    const StatusWanted wanted = game.control.statusWanted;
    game.control.statusWanted = StatusWanted::None;
    if (wanted == StatusWanted::Analysis) {
        out("stat01: %ld %llu %d %d %d %s\n", long(s.timeMs / 10), (unsigned long long)s.nodes, s.depth,
            s.movesLeft, s.moveCount, s.currentMove ? frontEndMoveText(game, s.currentMove) : "");
    } else if (wanted == StatusWanted::Hint && s.bestMove != 0) {
        out("Hint: %s\n", frontEndMoveText(game, s.bestMove));
    }
    outFlush();
}

}  // namespace

// Mate scores count plies to the mate from the root, the UCI line full moves.
const char* uciScoreKind(int score, int* value) {
    if (!isMateScore(score)) {
        *value = score;
        return "cp";
    }
    *value = score > 0 ? movesToMate(score) : -movesToMate(-score);
    return "mate";
}

SearchReporter protocolReporter(Game& game) {
    lastLine[0] = 0;
    SearchReporter reporter;
    reporter.owner = &game;
    reporter.iterationStart = iterationStart;
    reporter.currentMove = currentMove;
    reporter.bestLine = bestLine;
    reporter.multiPv = multiPv;
    reporter.ponderHit = ponderHit;
    reporter.status = status;
    return reporter;
}
