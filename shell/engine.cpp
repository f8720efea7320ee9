#include "shell/engine.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "book/book_build.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/dispatch.h"
#include "shell/engine_name.h"
#include "shell/game_control.h"
#include "shell/input_reader.h"
#include "platform/console_out.h"

static int shutDown() {
    freeAll();
    debugPrint("close\n");
    outFlush();
    return 0;
}

// Options of the command line; only the first two arguments are looked at.
// Returns true when start-up goes on to read commands.
static bool handleCommandLine(int argc, char** argv) {
    if (argc < 2) return true;
    const char* option = argv[1];
    if (std::strcmp(option, "/xboard") == 0) return true;
    if (std::strcmp(option, "/CB") == 0) {
        if (argc < 3) {
            out("Please specify path to the PGN file\n");
        } else {
            // Book building needs the tables; a failed initialisation stops here.
            if (initApp()) buildBook(argv[2]);
        }
        return false;
    }
    out("Invalid option!\n");
    return false;
}

static int mainLoop() {
    for (;;) {
        stopAtFullRecord();
        gameControl.pendingCommand = CommandNone;
        gameControl.commandArgument[0] = '\0';
        if (analysisMode) gameControl.engineColour = game.side;
        if (!gameControl.gameOver && gameControl.engineColour == game.side) think();
        while (gameControl.pendingCommand == CommandNone && gameControl.pendingMove.from < 0) pollCommand(true);
        if (gameControl.pendingCommand == CommandQuit) return shutDown();
        applyPendingMove();
        runPendingCommand();
    }
}

int runEngine(int argc, char** argv) {
    setEngineName(argc > 0 ? argv[0] : nullptr);
    settings.optionFlags = FlagXboard | FlagPost;
    searching = 0;
    analysisMode = 0;
    loadConfiguration();
    printBanner();
    if (!handleCommandLine(argc, argv)) return shutDown();

    startInputReader();
    inputReader.lostLine = lostLineCommand;
    while (!engineInitialised()) {
        pollCommand(true);
        // The end of a redirected file before any protocol command.
        if (gameControl.pendingCommand == CommandQuit) return shutDown();
    }
    gameControl.ponderMove = 0;
    return mainLoop();
}
