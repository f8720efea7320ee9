#include "shell/uci.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/settings.h"
#include "eval/material.h"
#include "search/root.h"
#include "search/tt.h"
#include "shell/clock_words.h"
#include "shell/debug_log.h"
#include "shell/edition.h"
#include "shell/engine_name.h"
#include "search/limits.h"
#include "shell/game_control.h"
#include "shell/words.h"
#include "platform/console_out.h"

namespace {

constexpr int MaxThreadCount = 8;
constexpr std::int32_t MinCacheMb = 32, MaxCacheMb = 128;  // tablebase cache
constexpr std::int32_t DefaultTtMask = 4194302;  // 64 MB

const char* onOff(std::uint32_t flag) { return hasFlag(flag) ? "true" : "false"; }

bool startsTrue(const char* value) { return value[0] == 't' || value[0] == 'T'; }

void setFlag(std::uint32_t flag, bool on) {
    if (on)
        settings.optionFlags |= flag;
    else
        settings.optionFlags &= ~flag;
}

// The tablebases are initialised from the path once the tablebase interface
// exists; until then a path is stored and no table is ever found.
void restartTablebases() { tablebaseMaxPieces = -1; }

// Tables a running search reads may not be freed under it: resizing the hash,
// rebuilding the material table and starting threads wait for an idle engine
// (the front end's "isready" discipline makes that the normal case).
bool tablesInUse() { return searching != 0; }

// ------------------------------------------------------------------ "uci"

void printOptions31() {
    out("option name Hash type spin default %d min 1 max 1024\n", ttMegabytes(settings.ttMask));
    out("option name NalimovPath type string default %s\n", settings.tablebasePath);
    out("option name NalimovCache type spin default %d min 1 max 128\n",
                settings.tablebasePath[0] ? settings.tablebaseCacheMb : 1);
    out("option name Ponder type check default %s\n", onOff(FlagPonder));
    out("option name OwnBook type check default true\n");
    out("option name MultiPV type spin default 1 min 1 max %d\n", MaxMultiPv);
    out("option name UCI_Opponent type string\n");
    out("option name PreserveHash type check default %s\n", onOff(FlagPreserveHash));
    out("option name Clear Hash type button\n");
    out("option name EnableBookLearning type check default %s\n", onOff(FlagLearn));
    out("option name CanResign type check default %s\n", onOff(FlagResign));
    out("option name MaxThreads type spin default %d min 1 max %d\n", settings.threads, MaxThreadCount);
    out("option name PruningLevel type spin default %d min -1000 max 100\n", settings.pruningLevel);
    out("option name PruningType type combo default %s var Normal var Smart\n",
                settings.pruningType == 0 ? "Normal" : "Smart");
    out("option name DrawContemptScore type spin default %d min -100 max 100\n", settings.drawContempt);
    out("option name MinEgtbDepth type spin default %d min 2 max 100\n", settings.minEgtbDepth);
    out("option name MaterialImportance type spin default %d min -100 max 100\n",
                settings.materialImportance);
    out("option name Minor_vs_Pawns_Score type spin default %d min -100 max 100\n", settings.minorVsPawns);
    out("option name Rook_vs_Pawns_Score type spin default %d min -100 max 100\n", settings.rookVsPawns);
    out("option name Rook_vs_Minor_Score type spin default %d min -30 max 30\n", settings.rookVsMinor);
    out("option name TwoMinors_vs_Rook_Score type spin default %d min -100 max 100\n",
                settings.twoMinorsVsRook);
    out("option name ThreeMinors_vs_Queen_Score type spin default %d min -100 max 100\n",
                settings.threeMinorsVsQueen);
    out("option name TwoRooks_vs_Queen_Score type spin default %d min -60 max 60\n",
                settings.twoRooksVsQueen);
}

// Edition 3.0 prints fixed defaults and then makes the settings match them.
void printOptions30() {
    out("option name Hash type spin default 64 min 1 max 1024\n");
    out("option name NalimovPath type string default \n");
    out("option name NalimovCache type spin default 1 min 1 max 128\n");
    out("option name Ponder type check default false\n");
    out("option name OwnBook type check default true\n");
    out("option name MultiPV type spin default 1 min 1 max %d\n", MaxMultiPv);
    out("option name UCI_Opponent type string\n");
    out("option name PreserveHash type check default false\n");
    out("option name Clear Hash type button\n");
    out("option name EnableBookLearning type check default false\n");
    out("option name CanResign type check default false\n");
    out("option name MaxThreads type spin default 1 min 1 max %d\n", MaxThreadCount);
    out("option name DrawContemptScore type spin default 0 min -100 max 100\n");
    out("option name MinEgtbDepth type spin default 3 min 2 max 100\n");
    out("option name MaterialImportance type spin default 0 min -100 max 100\n");
    out("option name Minor_vs_Pawns_Score type spin default 0 min -100 max 100\n");
    out("option name Rook_vs_Pawns_Score type spin default 0 min -100 max 100\n");
    out("option name Rook_vs_Minor_Score type spin default 0 min -30 max 30\n");
    out("option name TwoMinors_vs_Rook_Score type spin default 0 min -100 max 100\n");
    out("option name ThreeMinors_vs_Queen_Score type spin default 0 min -100 max 100\n");
    out("option name TwoRooks_vs_Queen_Score type spin default 0 min -60 max 60\n");
}

void resetSettings30() {
    restartTablebases();
    settings.tablebasePath[0] = '\0';
    settings.optionFlags &= ~(FlagPonder | FlagLearn | FlagResign | FlagPreserveHash);
    settings.threads = 1;
    // The printed 64 MB must also be the table in use, never a mask larger
    // than the allocation.
    if (settings.ttMask != DefaultTtMask) ttResize(64);
    settings.tablebaseCacheMb = MinCacheMb;
    settings.drawContempt = 0;
    settings.materialImportance = 0;
    settings.minorVsPawns = settings.rookVsPawns = settings.rookVsMinor = 0;
    settings.twoMinorsVsRook = settings.threeMinorsVsQueen = settings.twoRooksVsQueen = 0;
    settings.minEgtbDepth = 3;
}

void uciHello() {
    out("id name %s\nid author Orvel\n", engineName);
    if (editionNumber == 30) {
        printOptions30();
        resetSettings30();
    } else {
        printOptions31();
        restartTablebases();
    }
    out("uciok\n");
    outFlush();
}

// -------------------------------------------------------------- setoption

constexpr int OptionNameSize = 256;  // 255 characters and the terminator

void rebuildMaterialTable() {
    ttClearAll();
    freeMaterialTable();
    buildMaterialTable();
}

struct ScoreOption {
    const char* name;
    std::int32_t EngineSettings::*field;
};
constexpr ScoreOption storedOptions[] = {
    {"drawcontemptscore", &EngineSettings::drawContempt},
    {"minegtbdepth", &EngineSettings::minEgtbDepth},
    {"minor_vs_pawns_score", &EngineSettings::minorVsPawns},
    {"rook_vs_pawns_score", &EngineSettings::rookVsPawns},
    {"rook_vs_minor_score", &EngineSettings::rookVsMinor},
    {"twominors_vs_rook_score", &EngineSettings::twoMinorsVsRook},
    {"threeminors_vs_queen_score", &EngineSettings::threeMinorsVsQueen},
    {"tworooks_vs_queen_score", &EngineSettings::twoRooksVsQueen},
};

void opponentOption(const char* title, char* rest) {
    (void)title;
    cutWord(rest);  // rating
    const char* kind = cutWord(rest);
    setFlag(FlagComputer, kind[0] == 'c' || kind[0] == 'C');
}

void applyOption(const char* name, const char* value, char* rest) {
    auto is = [name](const char* option) { return std::strcmp(name, option) == 0; };
    const bool edition30 = editionNumber == 30;
    for (const ScoreOption& option : storedOptions) {
        if (is(option.name)) {
            settings.*option.field = parseDecimal(value);
            return;
        }
    }
    if (is("hash")) {
        if (!tablesInUse()) ttResize(parseDecimal(value));
    } else if (is("nalimovpath")) {
        if (value[0] != '\0') std::snprintf(settings.tablebasePath, TablebasePathSize, "%s", value);
        if (!edition30) restartTablebases();
    } else if (is("nalimovcache")) {
        const std::int32_t mb = parseDecimal(value);
        if (edition30)
            settings.tablebaseCacheMb = mb < 1 || mb > 64 ? 2 : mb;
        else
            settings.tablebaseCacheMb = std::clamp(mb, MinCacheMb, MaxCacheMb);
        if (settings.tablebasePath[0] != '\0') {
            restartTablebases();
            if (edition30) {
                if (tablebaseMaxPieces > 0)
                    debugPrint("Maximum %d piece TB found\n", tablebaseMaxPieces);
                else
                    debugPrint("TB failed to initialize\n");
            }
        }
    } else if (is("ponder")) {
        setFlag(FlagPonder, startsTrue(value));
    } else if (is("ownbook")) {
        // The book itself is opened and closed by the book code; game
        // control asks it again after this many searched moves.
        gameControl.bookTries = startsTrue(value) ? 3 : 0;
    } else if (is("multipv")) {
        settings.multiPv = std::clamp(parseDecimal(value), 1, MaxMultiPv);
    } else if (is("uci_opponent")) {
        opponentOption(value, rest);
    } else if (is("preservehash")) {
        setFlag(FlagPreserveHash, startsTrue(value));
    } else if (is("clearhash")) {
        ttClearAll();
    } else if (is("enablebooklearning")) {
        setFlag(FlagLearn, startsTrue(value));
    } else if (is("canresign")) {
        setFlag(FlagResign, startsTrue(value));
    } else if (is("maxthreads")) {
        // Stored now; the parallel search starts its helpers from it.
        const std::int32_t n = parseDecimal(value);
        settings.threads = n <= 0 ? 1 : n > MaxThreadCount ? MaxThreadCount : n;
    } else if (is("pruninglevel") && !edition30) {
        settings.pruningLevel = parseDecimal(value);
    } else if (is("pruningtype") && !edition30) {
        char lower[8];
        std::snprintf(lower, sizeof lower, "%s", value);
        lowerCase(lower);
        settings.pruningType = std::strcmp(lower, "normal") == 0 && std::strlen(value) == 6 ? 0 : 1;
    } else if (is("materialimportance")) {
        const std::int32_t importance = parseDecimal(value);
        if (importance != settings.materialImportance && !tablesInUse()) {
            settings.materialImportance = importance;
            rebuildMaterialTable();
        }
    }
}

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
        // The joined name keeps its first 255 characters.
        for (const char* c = word; *c != '\0' && length < OptionNameSize - 1; ++c) name[length++] = *c;
    }
    name[length] = '\0';
    applyOption(name, value, rest);
}

// --------------------------------------------------------------- position

constexpr int MoveSlots = MaxHistoryPly - 1;  // the last slot ends the list

bool isParkedMoveWord(const char* word) {
    const std::size_t n = std::strlen(word);
    return n == 4 || n == 5 || std::strncmp(word, "0-0", 3) == 0 || std::strncmp(word, "O-O", 3) == 0;
}

void positionCommand(char* rest) {
    char* start = cutWord(rest);
    char fen[CommandArgumentSize] = "";
    if ((start[0] & ~0x20) == 'F') {
        // The FEN runs up to the "m" of "moves".
        char* end = rest;
        while (*end != '\0' && *end != 'm' && *end != 'M') ++end;
        const char stop = *end;
        *end = '\0';
        std::snprintf(fen, sizeof fen, "%s", rest);
        *end = stop;
        rest = end;
    }
    cutWord(rest);  // "moves", or what is left of it
    int count = 0;
    for (;;) {
        char* word = cutWord(rest);
        if (*word == '\0' || !isParkedMoveWord(word) || count == MoveSlots) break;
        std::snprintf(moveTextHistory[count++], MoveTextSize, "%s", word);
    }
    moveTextHistory[count][0] = '\0';

    char* argument = gameControl.commandArgument;
    if (count > 0)
        std::snprintf(argument, CommandArgumentSize, "M %s", fen);
    else
        std::snprintf(argument, CommandArgumentSize, "%s", fen);
    for (std::size_t n = std::strlen(argument); n > 0 && isBlank(argument[n - 1]); --n) argument[n - 1] = '\0';
    gameControl.pendingCommand = CommandSetPosition;
    stopRequest = StopAbort;
}

// -------------------------------------------------------------------- go

bool isClockWord(const char* word) {
    return (word[0] != '\0' && (std::strcmp(word + 1, "time") == 0 || std::strcmp(word + 1, "inc") == 0)) ||
           std::strcmp(word, "movestogo") == 0;
}

// The clock words from `word` to the end of the line.
void clockWords(char* word, char* rest) {
    TimeControl& tc = timeControl;
    const int side = game.side;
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
            tc.movesPerControl = parseDecimal(cutWord(rest));
        else if (std::strcmp(word, "ponder") == 0)
            gameControl.pondering = 1;
    }
    if (tc.movesPerControl < 0) tc.movesPerControl = 0;
    tc.baseTime = tc.clock[side];
    tc.increment = increments[side] ? millisecondsToCentiseconds(increments[side]) : 0;
    tc.maxDepth = MaxDepthPlies;
    tc.moveTimeLimit = tc.movesPerControl > 0 ? std::int32_t(2LL * tc.baseTime / tc.movesPerControl) : tc.baseTime;

    long long lag = (long long)previousClock - tc.clock[side];
    if (lag < 0 || (tc.increment > 0 && lag > tc.increment))
        lag = 0;
    else if (lag > 200)
        lag = 200;
    if (tc.movesPerControl != 0 && lag > tc.baseTime / tc.movesPerControl) {
        lag = tc.baseTime / tc.movesPerControl - 20;
        if (lag < 20) lag = 20;
    }
    tc.lagEstimate = std::int32_t(lag);
}

void notSupported() {
    out("Command not supported!\n");
    outFlush();
}

void goCommand(char* rest) {
    gameControl.gameOver = 0;
    gameControl.engineColour = NoColour;
    searchMovesText[0] = '\0';
    gameControl.pendingCommand = CommandGo;
    char* word = cutWord(rest);
    if (*word == '\0') return;
    lowerCase(word);
    TimeControl& tc = timeControl;
    if (std::strcmp(word, "ponder") == 0) {
        gameControl.pondering = 1;
        word = cutWord(rest);
        lowerCase(word);
    } else if (std::strcmp(word, "infinite") == 0) {
        gameControl.pendingCommand = CommandAnalyze;
        word = cutWord(rest);
        lowerCase(word);
        if (std::strcmp(word, "searchmoves") == 0) {
            std::snprintf(searchMovesText, SearchMovesTextSize, "%s", rest);
            lowerCase(searchMovesText);
            return;
        }
    } else if (std::strcmp(word, "movetime") == 0) {
        tc.maxDepth = MaxDepthPlies;
        tc.increment = tc.baseTime = tc.movesPerControl = 0;
        tc.moveTimeLimit = tc.clock[0] = tc.clock[1] = millisecondsToCentiseconds(cutWord(rest));
        return;
    } else if (std::strcmp(word, "depth") == 0) {
        tc.maxDepth = readDepthLimit(cutWord(rest));
        tc.increment = tc.baseTime = tc.movesPerControl = tc.moveTimeLimit = 0;
        tc.clock[0] = tc.clock[1] = 0;
        return;
    } else if (std::strcmp(word, "nodes") == 0 || std::strcmp(word, "mate") == 0 ||
               std::strcmp(word, "searchmoves") == 0) {
        notSupported();
        return;
    }
    if (isClockWord(word)) clockWords(word, rest);
}

void stopCommand() {
    if (analysisMode) {
        analysisMode = 0;
        timeControl.moveTimeLimit = gameControl.savedMoveTimeLimit;
        timeControl.maxDepth = gameControl.savedMaxDepth;
    }
    gameControl.engineColour = NoColour;
    stopRequest = StopAbort;
}

}  // namespace

void uciCommand(const char* word, char* rest) {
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
        gameControl.pendingCommand = CommandNewGame;
        stopRequest = StopAbort;
    } else if (is("position")) {
        positionCommand(rest);
    } else if (is("go")) {
        if (!searching) goCommand(rest);
    } else if (is("stop")) {
        stopCommand();
    } else if (is("ponderhit")) {
        stopRequest = StopPonderHit;
    } else if (is("quit")) {
        gameControl.pendingCommand = CommandQuit;
        analysisMode = 0;
        stopRequest = StopAbort;
    }
}
