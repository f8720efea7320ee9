#include "shell/dispatch.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "eval/evaluate.h"
#include "platform/clock.h"
#include "search/bench.h"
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
static bool ensureInitialised() { return engineInitialised() || initApp() == 1; }

static void selectXboard(char* rest) {
    settings.optionFlags = (settings.optionFlags | FlagXboard) & ~FlagUci;
    // Tells the front end to wait while the tables are allocated.
    out("feature done=0\n");
    outFlush();
    freeAll();
    if (!initApp()) endProcess(1);
    initTablebases();
    printMemoryReport();
    xboardCommand("xboard", rest);
}

static void selectUci(char* rest) {
    settings.optionFlags = (settings.optionFlags | FlagUci) & ~FlagXboard;
    freeAll();
    if (!initApp()) endProcess(1);
    printMemoryReport();
    uciCommand("uci", rest);
}

static void boardCommand() {
    if (!ensureInitialised()) return;
    printBoard();
    outFlush();
}

// "chk e": the static evaluation of the game position, with the lazy
// window wide open; never while a search uses the evaluation tables.
static void checkCommand(char* rest) {
    const char* word = cutWord(rest);
    if (!ensureInitialised() || word[0] != 'e' || searching) return;
    out("Eval: %d\n", evaluate(game));
    outFlush();
}

// Probes the game position as it stands, scored as a root (ply 0), inside a
// running search too. The tables are only started between searches.
static void egtbCommand() {
    if (!ensureInitialised()) return;
    if (!searching) initTablebases();
    TablebaseResult result;
    if (tablebaseMaxPieces > 0 && probeTablebases(game, &result))
        out("Max %d , Score %d\n", tablebaseMaxPieces, tablebaseScore(result, 0));
    else if (tablebaseMaxPieces < 0)
        out("EGTB not found\n");
    else
        out("Position not in EGTB\n");
    outFlush();
}

static void speedIndexCommand() {
    if (searching || !ensureInitialised()) return;
    runBenchmark([] { newGame(true); });
}

void dispatchCommand(char* line) {
    gameControl.pendingCommand = CommandNone;
    char* rest = line;
    char* word = cutWord(rest);
    if (*word == '\0') return;
    lowerCase(word);

    // Choosing a protocol again, and the benchmark, free or search the tables
    // a running search is using: while a search runs they are dropped.
    if (std::strcmp(word, "xboard") == 0) {
        if (!searching) selectXboard(rest);
    } else if (std::strcmp(word, "uci") == 0) {
        if (!searching) selectUci(rest);
    } else if (std::strcmp(word, "board") == 0) {
        boardCommand();
    } else if (std::strcmp(word, "chk") == 0) {
        checkCommand(rest);
    } else if (std::strcmp(word, "egtb") == 0) {
        egtbCommand();
    } else if (std::strcmp(word, "si") == 0) {
        speedIndexCommand();
    } else if (engineInitialised()) {
        if (hasFlag(FlagXboard))
            xboardCommand(word, rest);
        else if (hasFlag(FlagUci))
            uciCommand(word, rest);
    } else if (std::strcmp(word, "quit") == 0) {
        endProcess(0);
    } else {
        out("Enter the protocol first (xboard or uci)\n");
        outFlush();
    }
}

void lostLineCommand(const char* start) {
    if (!engineInitialised()) return;
    char text[DroppedStartSize];
    std::snprintf(text, sizeof text, "%s", start);
    char* rest = text;
    char* word = cutWord(rest);
    lowerCase(word);
    if (hasFlag(FlagXboard))
        xboardLostLine(word);
    else if (hasFlag(FlagUci))
        uciLostLine(word);
}

void pollCommand(bool wait) {
    for (;;) {
        if (char* line = takeLine()) {
            debugPrint("(%lu) < %s\n", static_cast<unsigned long>(gameClockMs()), line);
            dispatchCommand(line);
            return;
        }
        if (!wait) return;
        if (hasFlag(FlagInputFile)) {
            // A redirected file is read once; its end ends the program.
            if (inputReader.ended.load()) {
                gameControl.pendingCommand = CommandQuit;
                return;
            }
            continue;  // reading a file never blocks: take the next piece at once
        }
        waitForInput(inputReader, LineWaitMs);
    }
}
