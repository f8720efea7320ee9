// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/app.h"

#include <cstdarg>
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

// One line of the memory report. Under xboard the lines are bare and the
// blank ones separate the parts; a UCI front end takes no bare text, so there
// each line is an "info string" and the blank ones are left out.
static void memoryReportLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void memoryReportLine(const char* format, ...) {
    if (hasFlag(FlagUci)) out("info string ");
    va_list args;
    va_start(args, format);
    outv(format, args);
    va_end(args);
    out("\n");
}

static void memoryReportGap() {
    if (!hasFlag(FlagUci)) out("\n");
}

void printMemoryReport() {
    constexpr std::size_t BytesPerKb = 1024;
    const std::size_t ttKb = (ttTableBytes(settings.ttMask) + SpareBlockBytes) / BytesPerKb;
    const int pawnKb = settings.threads * int(PawnTableBytes / BytesPerKb);
    int tablebaseMb = tablebaseMaxPieces > 0 ? settings.tablebaseCacheMb : 0;
    memoryReportLine("Memory Usage:");
    memoryReportLine("    Transposition Table: %d KB", int(ttKb));
    memoryReportLine("    Pawn Hash          : %d KB", pawnKb);
    memoryReportLine("    Endgame Tablebase  : %d MB", tablebaseMb);
    memoryReportGap();
    if (tablebaseMaxPieces > 0)
        memoryReportLine("EGTB Status: Maximum %d piece tablebases found", tablebaseMaxPieces);
    else if (hasFlag(FlagUci))
        memoryReportLine("EGTB Status: Not set yet by UCI");
    else
        memoryReportLine("EGTB Status: Not found");
    memoryReportGap();
    memoryReportLine("Threads: %d", settings.threads);
    memoryReportGap();
    outFlush();
    printConfigurationInUse();
    printBookInUse();
}

void endProcess(int code) {
    outFlush();
    std::exit(code);
}
