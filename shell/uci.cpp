// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/uci.h"

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "common/settings.h"
#include "platform/console_out.h"
#include "shell/clock_words.h"
#include "shell/edition.h"
#include "shell/engine_name.h"
#include "shell/game_control.h"
#include "shell/input_reader.h"
#include "shell/options.h"
#include "shell/words.h"

namespace {

// ------------------------------------------------------------------ "uci"

// Edition 3.0 prints fixed defaults and then makes the settings match them.
void uciHello() {
    out("id name %s\nid author Orvel\n", engineName);
    if (editionNumber == 30) {
        printUciOptions(defaultSettings(), editionNumber);
        resetToPrintedDefaults();
    } else {
        printUciOptions(settings, editionNumber);
        restartTablebases();
    }
    out("uciok\n");
    outFlush();
}

// -------------------------------------------------------------- setoption

// The joined name of one input line always fits: no name is cut.
constexpr int OptionNameSize = InputBufferSize;

void setOptionCommand(char* rest) {
    cutWord(rest);  // "name"
    char name[OptionNameSize];
    std::size_t length = 0;
    const char* value = "";
    for (;;) {
        char* word = cutWord(rest);
        if (*word == '\0') break;
        lowerCase(word);
        if (std::strcmp(word, "value") == 0) {
            value = cutWord(rest);
            break;
        }
        for (const char* c = word; *c != '\0' && length < OptionNameSize - 1; ++c) name[length++] = *c;
    }
    name[length] = '\0';
    setOption(name, value, rest, editionNumber);
}

// --------------------------------------------------------------- position

// Room for the FEN beside the ParkedMovesMark and its blank (bytes including
// the terminator).
constexpr int FenSize = CommandArgumentSize - 2;

// The FEN's words joined by single blanks into `fen`; false when they do not
// fit (a cut FEN could name another position).
bool joinFenWords(char* text, char (&fen)[FenSize]) {
    std::size_t used = 0;
    for (char* word = cutWord(text); *word != '\0'; word = cutWord(text)) {
        const int n = std::snprintf(fen + used, sizeof fen - used, "%s%s", used > 0 ? " " : "", word);
        used += std::size_t(n);
        if (used >= sizeof fen) return false;
    }
    return true;
}

void positionCommand(Game& game, char* rest) {
    char* start = cutWord(rest);
    char fen[FenSize] = "";
    bool fenFits = true;
    if ((start[0] & ~0x20) == 'F') {
        // The FEN runs up to the "m" of "moves".
        char* end = rest;
        while (*end != '\0' && *end != 'm' && *end != 'M') ++end;
        const char stop = *end;
        *end = '\0';
        fenFits = joinFenWords(rest, fen);
        *end = stop;
        rest = end;
    }
    cutWord(rest);  // "moves", or what is left of it
    // Every word is parked: game control plays them up to the first one
    // that is not a legal move, and names that one.
    int count = 0;
    for (char* word = cutWord(rest); *word != '\0' && count < MaxParkedMoves; word = cutWord(rest))
        std::snprintf(game.parked[count++], MoveTextSize, "%s", word);
    game.parkedCount = count;

    char* argument = game.control.commandArgument;
    if (!fenFits)
        std::snprintf(argument, CommandArgumentSize, "%cthe FEN is longer than %d characters", RefusedPositionMark,
                      FenSize - 1);
    else if (count > 0)
        std::snprintf(argument, CommandArgumentSize, "%c %s", ParkedMovesMark, fen);
    else
        std::snprintf(argument, CommandArgumentSize, "%s", fen);
    for (std::size_t n = std::strlen(argument); n > 0 && isBlank(argument[n - 1]); --n) argument[n - 1] = '\0';
    // A UCI position ends the analysis of the last one: a new search starts
    // only with the next "go".
    leaveAnalysis(game);
    game.control.pendingCommand = CommandSetPosition;
    requestSearchEvent(game, SearchEvent::Abort);
}

// -------------------------------------------------------------------- go

// The count of "go nodes": a 64-bit decimal, held at its largest value; a
// count below 1 (or no number) asks for the smallest search, 1 node.
std::uint64_t readNodeCount(const char* text) {
    std::uint64_t n = 0;
    for (const char* c = text; *c >= '0' && *c <= '9'; ++c)
        n = n >= UINT64_MAX / 10 ? UINT64_MAX : n * 10 + std::uint64_t(*c - '0');
    return n > 0 ? n : 1;
}

// The number of "go mate": a mate in at least one move.
int readMateMoves(const char* text) {
    const std::int32_t moves = parseDecimal(text);
    return moves > 0 ? moves : 1;
}

// What one "go" line asks for, read as a whole: its words may come in any
// order, and every limit given holds at once. Each value points into the
// line; null when its word was not given.
struct GoWords {
    bool ponder = false;
    bool infinite = false;
    bool limits = false;       // a word other than "searchmoves" was given
    bool searchMoves = false;  // "searchmoves" was given
    const char* depth = nullptr;
    const char* moveTime = nullptr;
    const char* nodes = nullptr;
    const char* mate = nullptr;
    const char* clock[2] = {nullptr, nullptr};      // wtime, btime (milliseconds)
    const char* increment[2] = {nullptr, nullptr};  // winc, binc (milliseconds)
    const char* movesToGo = nullptr;
};

static_assert(SearchMovesTextSize >= InputBufferSize, "a whole line of search moves fits");

bool isClockWord(const char* word) {
    return std::strcmp(word, "wtime") == 0 || std::strcmp(word, "btime") == 0 || std::strcmp(word, "winc") == 0 ||
           std::strcmp(word, "binc") == 0 || std::strcmp(word, "movestogo") == 0;
}

// The words that end a "searchmoves" list.
bool isGoWord(const char* word) {
    static const char* const words[] = {"ponder", "infinite", "depth", "movetime", "nodes", "mate", "searchmoves"};
    for (const char* w : words)
        if (std::strcmp(word, w) == 0) return true;
    return isClockWord(word);
}

// Reads the whole line. The moves after "searchmoves", up to the next go
// word, are joined into the game's search-move text, lower-cased, however
// long the line is.
GoWords readGoWords(Game& game, char* rest) {
    GoWords w;
    std::size_t used = 0;
    char* word = cutWord(rest);
    while (*word != '\0') {
        lowerCase(word);
        const char** value = nullptr;
        if (std::strcmp(word, "searchmoves") == 0) {
            w.searchMoves = true;
            for (word = cutWord(rest); *word != '\0'; word = cutWord(rest)) {
                lowerCase(word);
                if (isGoWord(word)) break;
                const int n = std::snprintf(game.searchMovesText + used, sizeof game.searchMovesText - used, "%s%s",
                                            used > 0 ? " " : "", word);
                used = std::min(used + std::size_t(n > 0 ? n : 0), sizeof game.searchMovesText - 1);
            }
            continue;
        }
        w.limits = true;
        if (std::strcmp(word, "ponder") == 0) w.ponder = true;
        else if (std::strcmp(word, "infinite") == 0) w.infinite = true;
        else if (std::strcmp(word, "depth") == 0) value = &w.depth;
        else if (std::strcmp(word, "movetime") == 0) value = &w.moveTime;
        else if (std::strcmp(word, "nodes") == 0) value = &w.nodes;
        else if (std::strcmp(word, "mate") == 0) value = &w.mate;
        else if (std::strcmp(word, "wtime") == 0) value = &w.clock[White];
        else if (std::strcmp(word, "btime") == 0) value = &w.clock[Black];
        else if (std::strcmp(word, "winc") == 0) value = &w.increment[White];
        else if (std::strcmp(word, "binc") == 0) value = &w.increment[Black];
        else if (std::strcmp(word, "movestogo") == 0) value = &w.movesToGo;
        if (value) *value = cutWord(rest);
        word = cutWord(rest);
    }
    return w;
}

bool givesClocks(const GoWords& w) {
    return w.clock[White] || w.clock[Black] || w.increment[White] || w.increment[Black] || w.movesToGo;
}

// The clock words: both clocks, the side to move's increment and the moves
// to go, and from them the limits of a clock search and the lag.
void applyClockWords(Game& game, const GoWords& w) {
    TimeControl& tc = game.clocks;
    const int side = game.pos.side;
    const std::int32_t previousClock = tc.clock[side];
    for (int c = White; c <= Black; ++c)
        if (w.clock[c]) tc.clock[c] = millisecondsToCentiseconds(w.clock[c]);
    tc.movesPerControl = w.movesToGo ? readMovesPerControl(w.movesToGo) : 0;
    tc.baseTime = tc.clock[side];
    tc.increment = w.increment[side] ? millisecondsToCentiseconds(w.increment[side]) : 0;
    tc.maxDepth = MaxDepthPlies;
    tc.moveTimeLimit =
        clockLimit(tc.movesPerControl > 0 ? std::int32_t(2LL * tc.baseTime / tc.movesPerControl) : tc.baseTime);

    // A loss beyond the increment is not taken for lag.
    const long long lost = (long long)previousClock - tc.clock[side];
    tc.lagEstimate = estimateLag(tc.increment > 0 && lost > tc.increment ? 0 : lost, tc);
}

// Neither a clock nor a move time: the search ends at its depth limit, at a
// node or mate limit, or by a command.
void noTimeLimit(TimeControl& tc) {
    tc.increment = tc.baseTime = tc.movesPerControl = tc.moveTimeLimit = 0;
    tc.clock[0] = tc.clock[1] = 0;
}

// Every limit the line gives holds, the first reached ends the search. The
// clocks, when given, plan the move; a move time beside them caps it, alone
// it is the time per move; without either only the depth, node and mate
// limits end the search. A bare "go" and "go searchmoves" keep the limits
// of the last "go". Analysis ("infinite") ends only by a command: of its
// limits the search moves and a mate limit apply (the mate found, it waits
// for the command). A ponder search applies the clocks and the node limit
// from its ponder hit on.
void goCommand(Game& game, char* rest) {
    game.control.gameOver = 0;
    game.control.engineColour = NoColour;
    game.searchMovesText[0] = '\0';
    game.go.searchMoves[0] = 0;
    game.control.pendingCommand = CommandGo;
    const GoWords w = readGoWords(game, rest);
    if (!w.limits) return;
    game.go = GoLimits{};
    if (w.nodes) game.go.nodes = readNodeCount(w.nodes);
    if (w.mate) game.go.mateMoves = readMateMoves(w.mate);
    if (w.ponder) game.control.pondering = 1;
    TimeControl& tc = game.clocks;
    const std::int32_t moveTime = w.moveTime ? clockLimit(millisecondsToCentiseconds(w.moveTime)) : 0;
    if (w.infinite) {
        game.control.pendingCommand = CommandAnalyze;
        if (givesClocks(w)) applyClockWords(game, w);
        return;
    }
    if (givesClocks(w)) {
        applyClockWords(game, w);
        game.go.moveTime = moveTime;
    } else if (w.moveTime) {
        tc.maxDepth = MaxDepthPlies;
        tc.increment = tc.baseTime = tc.movesPerControl = 0;
        tc.moveTimeLimit = tc.clock[0] = tc.clock[1] = moveTime;
    } else if (w.depth || w.nodes || w.mate) {
        tc.maxDepth = MaxDepthPlies;
        noTimeLimit(tc);
    }
    if (w.depth) tc.maxDepth = readDepthLimit(w.depth);
}

void stopCommand(Game& game) {
    leaveAnalysis(game);
    game.control.engineColour = NoColour;
    requestSearchEvent(game, SearchEvent::Abort);
}

}  // namespace

void uciLostLine(Game& game, const char* word) {
    if (std::strcmp(word, "position") != 0) return;
    static char reason[64];
    std::snprintf(reason, sizeof reason, "the position line is longer than %d characters", InputBufferSize - 2);
    leaveAnalysis(game);  // as a position that arrived would end it
    refuseLostPosition(game, reason);
}

void uciCommand(Game& game, const char* word, char* rest) {
    auto is = [word](const char* name) { return std::strcmp(word, name) == 0; };
    if (is("uci")) {
        uciHello();
    } else if (is("setoption")) {
        setOptionCommand(rest);
    } else if (is("isready")) {
        out("readyok\n");
        outFlush();
    } else if (is("debug")) {
        char* value = cutWord(rest);
        lowerCase(value);
        setFlag(FlagDebug, std::strcmp(value, "on") == 0);
    } else if (is("ucinewgame")) {
        leaveAnalysis(game);
        game.control.pendingCommand = CommandNewGame;
        requestSearchEvent(game, SearchEvent::Abort);
    } else if (is("position")) {
        positionCommand(game, rest);
    } else if (is("go")) {
        if (!game.control.searching) goCommand(game, rest);
    } else if (is("stop")) {
        stopCommand(game);
    } else if (is("ponderhit")) {
        requestSearchEvent(game, SearchEvent::PonderHit);
    } else if (is("quit")) {
        game.control.pendingCommand = CommandQuit;
        game.analysing = 0;
        requestSearchEvent(game, SearchEvent::Abort);
    }
}
