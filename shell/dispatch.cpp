// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/dispatch.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "shell/game.h"
#include "common/settings.h"
#include "eval/evaluate.h"
#include "platform/clock.h"
#include "search/bench.h"
#include "search/root.h"
#include "search/tablebase_score.h"
#include "shell/app.h"
#include "shell/debug_log.h"
#include "shell/game_control.h"
#include "shell/input_reader.h"
#include "shell/uci.h"
#include "shell/words.h"
#include "shell/xboard.h"
#include "platform/console_out.h"
#include "tablebase/probe.h"

// Longest wait for the reader between looks at the pending input (ms); new
// input ends the wait at once.
constexpr int LineWaitMs = 50;

// Diagnostic commands initialise the engine when no protocol did yet.
static bool ensureInitialised(Game& game) { return engineInitialised() || initApp(game) == 1; }

static void selectXboard(Game& game, char* rest) {
    settings.optionFlags = (settings.optionFlags | FlagXboard) & ~FlagUci;
    // Tells the front end to wait while the tables are allocated.
    out("feature done=0\n");
    outFlush();
    freeAll();
    if (!initApp(game)) endProcess(1);
    initTablebases();
    printMemoryReport();
    xboardCommand(game, "xboard", rest);
}

static void selectUci(Game& game, char* rest) {
    settings.optionFlags = (settings.optionFlags | FlagUci) & ~FlagXboard;
    freeAll();
    if (!initApp(game)) endProcess(1);
    printMemoryReport();
    uciCommand(game, "uci", rest);
}

static void boardCommand(Game& game) {
    if (!ensureInitialised(game)) return;
    printBoard(game.pos);
    outFlush();
}

// "chk e": the static evaluation of the game position, with the lazy
// window wide open; never while a search uses the evaluation tables.
static void checkCommand(Game& game, char* rest) {
    const char* word = cutWord(rest);
    if (!ensureInitialised(game) || word[0] != 'e' || game.control.searching) return;
    out("Eval: %d\n", evaluate(game.pos));
    outFlush();
}

// Probes the game position as it stands, scored as a root (ply 0), inside a
// running search too. The tables are only started between searches.
static void egtbCommand(Game& game) {
    if (!ensureInitialised(game)) return;
    if (!game.control.searching) initTablebases();
    TablebaseResult result;
    if (tablebaseMaxPieces > 0 && probeTablebases(game.pos, &result))
        out("Max %d , Score %d\n", tablebaseMaxPieces, tablebaseScore(result, 0));
    else if (tablebaseMaxPieces < 0)
        out("EGTB not found\n");
    else
        out("Position not in EGTB\n");
    outFlush();
}

// The benchmark positions, each searched in a new game with cleared tables
// to its depth, with the options in force, no output and no input read; the game position is the last one afterwards. Analysis, left
// on over a finished game perhaps, does not apply: the searches end by their
// depth.
static void speedIndexCommand(Game& game) {
    if (game.control.searching || !ensureInitialised(game)) return;
    std::int32_t nodeSum = 0, timeSum = 0, referenceNodeSum = 0, referenceTimeSum = 0;
    for (int i = 0; i < BenchPositionCount; ++i) {
        const BenchPosition& row = benchPositions[i];
        newGame(game, true);
        setPositionFromFenOn(game.pos, row.fen);
        const TimeControl clocks = depthOnly(row.depth);
        SearchLimits limits;
        limits.clocks = &clocks;
        const std::uint32_t start = gameClockMs();
        limits.thinkStartMs = start;
        limits.options = searchOptionsInForce();
        SearchMemory memory;
        const SearchResult result = search(game.pos, limits, memory);
        const std::int32_t elapsed = std::int32_t(gameClockMs() - start);
        const std::int32_t nodes = std::int32_t(result.nodes & 0x7FFFFFFF);
        out("Position %d ->  Time: %dms, Nodes: %d\n", i + 1, elapsed, nodes);
        outFlush();
        nodeSum += nodes;
        timeSum += elapsed;
        referenceNodeSum += row.referenceNodes;
        referenceTimeSum += row.referenceMs;
    }
    // Nodes per millisecond are thousands of nodes per second.
    const float referenceSpeed = float(referenceNodeSum) / float(referenceTimeSum);
    const float speed = float(nodeSum) / float(timeSum > 0 ? timeSum : 1);
    out("\nAvg KNPS on P4 1.7GHz is %.3f  ,  Avg KNPS for this machine is %.3f\n", referenceSpeed, speed);
    out("\n*** Speed Index is %.3f ***\n", speed / referenceSpeed);
    outFlush();
}

void dispatchCommand(Game& game, char* line) {
    game.control.pendingCommand = CommandNone;
    char* rest = line;
    char* word = cutWord(rest);
    if (*word == '\0') return;
    lowerCase(word);

    // Choosing a protocol again, and the benchmark, free or search the tables
    // a running search is using: while a search runs they are dropped.
    if (std::strcmp(word, "xboard") == 0) {
        if (!game.control.searching) selectXboard(game, rest);
    } else if (std::strcmp(word, "uci") == 0) {
        if (!game.control.searching) selectUci(game, rest);
    } else if (std::strcmp(word, "board") == 0) {
        boardCommand(game);
    } else if (std::strcmp(word, "chk") == 0) {
        checkCommand(game, rest);
    } else if (std::strcmp(word, "egtb") == 0) {
        egtbCommand(game);
    } else if (std::strcmp(word, "si") == 0) {
        speedIndexCommand(game);
    } else if (engineInitialised()) {
        if (hasFlag(FlagXboard))
            xboardCommand(game, word, rest);
        else if (hasFlag(FlagUci))
            uciCommand(game, word, rest);
    } else if (std::strcmp(word, "quit") == 0) {
        endProcess(0);
    } else {
        out("Enter the protocol first (xboard or uci)\n");
        outFlush();
    }
}

void lostLineCommand(const char* start) {
    if (!engineInitialised()) return;
    Game& game = theGame;
    char text[DroppedStartSize];
    std::snprintf(text, sizeof text, "%s", start);
    char* rest = text;
    char* word = cutWord(rest);
    lowerCase(word);
    if (hasFlag(FlagXboard))
        xboardLostLine(game, word);
    else if (hasFlag(FlagUci))
        uciLostLine(game, word);
}

SearchEvent pollSearchInput(void* owner) {
    Game& game = *static_cast<Game*>(owner);
    const TimeControl before = game.clocks;
    if (char* line = takeLine()) {
        debugPrint("(%lu) < %s\n", static_cast<unsigned long>(gameClockMs()), line);
        dispatchCommand(game, line);
    } else if (hasFlag(FlagInputFile) && inputReader.ended.load() && (game.control.pondering || game.analysing)) {
        char quit[] = "quit";
        dispatchCommand(game, quit);
    } else if (game.control.searchEvent == SearchEvent::Read) {
        // A line the reader dropped may have left a request on its own.
        return SearchEvent::NoInput;
    }
    return takeSearchEvent(game, before);
}

void pollCommand(Game& game, bool wait) {
    for (;;) {
        if (char* line = takeLine()) {
            debugPrint("(%lu) < %s\n", static_cast<unsigned long>(gameClockMs()), line);
            dispatchCommand(game, line);
            return;
        }
        if (!wait) return;
        if (hasFlag(FlagInputFile)) {
            // A redirected file is read once; its end ends the program.
            if (inputReader.ended.load()) {
                game.control.pendingCommand = CommandQuit;
                return;
            }
            continue;  // reading a file never blocks: take the next piece at once
        }
        waitForInput(inputReader, LineWaitMs);
    }
}
