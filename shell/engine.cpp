#include "shell/engine.h"

#include <cstdio>
#include <cstring>

#include "board/position.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "shell/app.h"
#include "shell/config.h"
#include "shell/debug_log.h"
#include "shell/dispatch.h"
#include "shell/engine_name.h"
#include "shell/input_reader.h"

static int shutDown() {
    freeAll();
    debugPrint("close\n");
    std::fflush(stdout);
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
            std::printf("Please specify path to the PGN file\n");
        } else {
            // Book building needs the tables; a failed initialisation stops here.
            initApp();
        }
        return false;
    }
    std::printf("Invalid option!\n");
    return false;
}

static bool gameRecordFull() { return game.historyPly > MaxGamePly; }

static int mainLoop() {
    for (;;) {
        if (gameRecordFull() && !gameControl.gameOver) {
            std::printf("ERROR (maximum number of moves reached): main\n");
            std::fflush(stdout);
            gameControl.gameOver = 1;
        }
        gameControl.pendingCommand = CommandNone;
        gameControl.commandArgument[0] = '\0';
        if (analysisMode) gameControl.engineColour = game.side;
        while (gameControl.pendingCommand == CommandNone && gameControl.pendingMove.from < 0) pollCommand(true);
        if (gameControl.pendingCommand == CommandQuit) return shutDown();
        // A received move is consumed by this pass whatever becomes of it.
        gameControl.pendingMove = PendingMove{-1, -1, 0};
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
    commandPoll = pollCommand;
    while (!engineInitialised()) {
        pollCommand(true);
        // The end of a redirected file before any protocol command.
        if (gameControl.pendingCommand == CommandQuit) return shutDown();
    }
    gameControl.ponderMove = 0;
    return mainLoop();
}
