// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app.h"

#include <cstdio>
#include <cstdlib>

#include "board/position.h"
#include "book/book.h"
#include "shell/game.h"
#include "common/settings.h"
#include "eval/pawn_table.h"
#include "platform/clock.h"
#include "search/init.h"
#include "search/parallel.h"
#include "search/tt.h"
#include "search/values.h"
#include "shell/config.h"
#include "shell/file_locations.h"
#include "shell/game_control.h"
#include "platform/console_out.h"
#include "tablebase/probe.h"

bool engineInitialised() { return transTable.entries != nullptr; }

// Time and search defaults of a fresh start (centiseconds, plies).
static void setTimeDefaults(Game& game) {
    game.clocks.baseTime = DefaultMoveTime;
    game.clocks.moveTimeLimit = DefaultMoveTime;
    game.clocks.maxDepth = MaxDepthPlies;
    game.clocks.movesPerControl = 0;
    game.clocks.increment = 0;
    game.control.forceMode = 0;
    settings.multiPv = 1;
    releaseTablebases();
}

// The library generator (used for the book's random choices) starts from the
// low half of one of the 768 piece-square keys, picked by the calendar time.
static void startRandomGenerator() {
    constexpr int keyCount = 2 * 6 * 64;
    int index = int(calendarSeconds() % keyCount);
    U64 key = pieceKeys[index / 384][index / 64 % 6][index % 64];
    std::srand(unsigned(key & 0xFFFFFFFFu));
}

int initApp(Game& game) {
    if (!initEngineTables(settings)) {
        out("ERROR (not enough memory): initApp\n");
        outFlush();
        return 0;
    }
    startSearchThreads(settings.threads);
    newGame(game, true);
    setTimeDefaults(game);
    startRandomGenerator();
    openLocatedBook();
    return 1;
}

void freeAll() {
    bookClose();
    freeEngineTables();
    releaseTablebases();
}

void printMemoryReport() {
    constexpr std::size_t BytesPerKb = 1024;
    const std::size_t ttKb = (ttTableBytes(settings.ttMask) + SpareBlockBytes) / BytesPerKb;
    const int pawnKb = settings.threads * int(PawnTableBytes / BytesPerKb);
    int tablebaseMb = tablebaseMaxPieces > 0 ? settings.tablebaseCacheMb : 0;
    out(
        "Memory Usage:\n    Transposition Table: %d KB\n    Pawn Hash          : %d KB\n"
        "    Endgame Tablebase  : %d MB\n\nEGTB Status: ",
        int(ttKb), pawnKb, tablebaseMb);
    if (tablebaseMaxPieces > 0)
        out("Maximum %d piece tablebases found\n\n", tablebaseMaxPieces);
    else if (hasFlag(FlagUci))
        out("Not set yet by UCI\n\n");
    else
        out("Not found\n\n");
    out("Threads: %d\n\n", settings.threads);
    outFlush();
    printConfigurationInUse();
    printBookInUse();
}

void endProcess(int code) {
    outFlush();
    std::exit(code);
}
