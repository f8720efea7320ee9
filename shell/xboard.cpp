#include "shell/xboard.h"

#include <cstring>

#include "common/game_state.h"
#include "common/settings.h"

void xboardCommand(const char* word, char* rest) {
    (void)rest;
    if (std::strcmp(word, "quit") == 0) {
        gameControl.pendingCommand = CommandQuit;
        analysisMode = 0;
        stopRequest = StopAbort;
    }
}
