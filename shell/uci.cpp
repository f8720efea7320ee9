#include "shell/uci.h"

#include <cstdint>
#include <cstdio>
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

// The rest of the line, lower-cased, is the search-move list.
void takeSearchMoves(Game& game, char*& rest) {
    std::snprintf(game.searchMovesText, SearchMovesTextSize, "%s", rest);
    lowerCase(game.searchMovesText);
    rest += std::strlen(rest);
}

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

// The limit words that may follow any other: "nodes" N, "mate" N and
// "searchmoves", which takes the rest of the line. False for other words.
bool limitWord(Game& game, const char* word, char*& rest) {
    if (std::strcmp(word, "nodes") == 0)
        game.go.nodes = readNodeCount(cutWord(rest));
    else if (std::strcmp(word, "mate") == 0)
        game.go.mateMoves = readMateMoves(cutWord(rest));
    else if (std::strcmp(word, "searchmoves") == 0)
        takeSearchMoves(game, rest);
    else
        return false;
    return true;
}

bool isClockWord(const char* word) {
    return (word[0] != '\0' && (std::strcmp(word + 1, "time") == 0 || std::strcmp(word + 1, "inc") == 0)) ||
           std::strcmp(word, "movestogo") == 0;
}

// The clock words from `word` to the end of the line.
void clockWords(Game& game, char* word, char* rest) {
    TimeControl& tc = game.clocks;
    const int side = game.pos.side;
    const std::int32_t previousClock = tc.clock[side];
    tc.movesPerControl = 0;
    const char* increments[2] = {nullptr, nullptr};
    for (; *word != '\0'; word = cutWord(rest)) {
        lowerCase(word);
        if (std::strcmp(word, "wtime") == 0)
            tc.clock[White] = millisecondsToCentiseconds(cutWord(rest));
        else if (std::strcmp(word, "btime") == 0)
            tc.clock[Black] = millisecondsToCentiseconds(cutWord(rest));
        else if (std::strcmp(word, "winc") == 0)
            increments[White] = cutWord(rest);
        else if (std::strcmp(word, "binc") == 0)
            increments[Black] = cutWord(rest);
        else if (std::strcmp(word, "movestogo") == 0)
            tc.movesPerControl = readMovesPerControl(cutWord(rest));
        else if (std::strcmp(word, "ponder") == 0)
            game.control.pondering = 1;
        else
            limitWord(game, word, rest);
    }
    tc.baseTime = tc.clock[side];
    tc.increment = increments[side] ? millisecondsToCentiseconds(increments[side]) : 0;
    tc.maxDepth = MaxDepthPlies;
    tc.moveTimeLimit =
        clockLimit(tc.movesPerControl > 0 ? std::int32_t(2LL * tc.baseTime / tc.movesPerControl) : tc.baseTime);

    // A loss beyond the increment is not taken for lag.
    const long long lost = (long long)previousClock - tc.clock[side];
    tc.lagEstimate = estimateLag(tc.increment > 0 && lost > tc.increment ? 0 : lost, tc);
}

// The words after a limit that reads nothing more of its own: only the
// limit words count.
void trailingLimitWords(Game& game, char*& rest) {
    for (char* word = cutWord(rest); *word != '\0'; word = cutWord(rest)) {
        lowerCase(word);
        limitWord(game, word, rest);
    }
}

// Neither a clock nor a move time: the search ends at its depth limit, at a
// node or mate limit, or by a command.
void noTimeLimit(TimeControl& tc) {
    tc.increment = tc.baseTime = tc.movesPerControl = tc.moveTimeLimit = 0;
    tc.clock[0] = tc.clock[1] = 0;
}

void goCommand(Game& game, char* rest) {
    game.control.gameOver = 0;
    game.control.engineColour = NoColour;
    game.searchMovesText[0] = '\0';
    game.go.searchMoves[0] = 0;
    game.control.pendingCommand = CommandGo;
    char* word = cutWord(rest);
    if (*word == '\0') return;
    lowerCase(word);
    // A go that names limits replaces the node and mate limits too; "go
    // searchmoves" alone keeps every limit, as a bare "go" does.
    if (std::strcmp(word, "searchmoves") != 0) game.go = GoLimits{};
    TimeControl& tc = game.clocks;
    if (std::strcmp(word, "ponder") == 0) {
        game.control.pondering = 1;
        word = cutWord(rest);
        lowerCase(word);
    } else if (std::strcmp(word, "infinite") == 0) {
        game.control.pendingCommand = CommandAnalyze;
        word = cutWord(rest);
        lowerCase(word);
        if (std::strcmp(word, "searchmoves") == 0) {
            takeSearchMoves(game, rest);
            return;
        }
    } else if (std::strcmp(word, "movetime") == 0) {
        tc.maxDepth = MaxDepthPlies;
        tc.increment = tc.baseTime = tc.movesPerControl = 0;
        tc.moveTimeLimit = tc.clock[0] = tc.clock[1] = clockLimit(millisecondsToCentiseconds(cutWord(rest)));
        trailingLimitWords(game, rest);
        return;
    } else if (std::strcmp(word, "depth") == 0) {
        tc.maxDepth = readDepthLimit(cutWord(rest));
        noTimeLimit(tc);
        trailingLimitWords(game, rest);
        return;
    } else if (std::strcmp(word, "nodes") == 0 || std::strcmp(word, "mate") == 0) {
        tc.maxDepth = MaxDepthPlies;
        noTimeLimit(tc);
        limitWord(game, word, rest);
        trailingLimitWords(game, rest);
        return;
    } else if (limitWord(game, word, rest)) {  // searchmoves
        return;
    }
    if (isClockWord(word)) clockWords(game, word, rest);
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
