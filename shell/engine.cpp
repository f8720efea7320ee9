// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/engine.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/book_build.h"
#include "shell/game.h"
#include "common/settings.h"
#include "shell/app.h"
#include "shell/command_line.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/dispatch.h"
#include "shell/engine_name.h"
#include "shell/file_locations.h"
#include "shell/game_control.h"
#include "shell/input_reader.h"
#include "platform/console_out.h"

static int shutDown(int status = 0) {
    freeAll();
    debugPrint("close\n");
    outFlush();
    return status;
}

// The exit status of a command line that does its work and ends: 1 when
// "/CB" wrote no book, a file of games named or not.
static int commandLineStatus = 0;

// Options of the command line; only the first two arguments are looked at.
// Returns true when start-up goes on to read commands.
static bool handleCommandLine(Game& game, int argc, char** argv) {
    if (argc < 2) return true;
    const char* option = argv[1];
    if (std::strcmp(option, "/xboard") == 0) return true;
    if (std::strcmp(option, "/CB") == 0) {
        if (argc < 3) {
            out("Please specify path to the PGN file\n");
            commandLineStatus = 1;
        } else {
            // Book building needs the tables; a failed initialisation stops here.
            if (!initApp(game) || !buildBook(argv[2])) commandLineStatus = 1;
        }
        return false;
    }
    printInvalidOption(argv[0]);
    return false;
}

static int mainLoop(Game& game) {
    for (;;) {
        stopAtFullRecord(game);
        game.control.pendingCommand = CommandNone;
        game.control.commandArgument[0] = '\0';
        if (game.analysing) game.control.engineColour = game.pos.side;
        if (!game.control.gameOver && game.control.engineColour == game.pos.side) think(game, pollSearchInput);
        while (game.control.pendingCommand == CommandNone && game.control.pendingMove.from < 0) pollCommand(game, true);
        if (game.control.pendingCommand == CommandQuit) return shutDown();
        applyPendingMove(game);
        runPendingCommand(game);
    }
}

int runEngine(int argc, char** argv) {
    setEngineName(argc > 0 ? argv[0] : nullptr);
    if (argc >= 2 && printInformationOption(argv[1], argv[0])) return 0;
    Game& game = theGame;
    settings.optionFlags = FlagXboard | FlagPost;
    game.control.searching = false;
    game.analysing = false;
    loadLocatedConfiguration();
    printBanner();
    if (!handleCommandLine(game, argc, argv)) return shutDown(commandLineStatus);

    startInputReader();
    inputReader.lostLine = lostLineCommand;
    while (!engineInitialised()) {
        pollCommand(game, true);
        // The end of a redirected file before any protocol command.
        if (game.control.pendingCommand == CommandQuit) return shutDown();
    }
    game.control.ponderMove = 0;
    return mainLoop(game);
}
