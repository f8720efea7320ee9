#include "shell/uci.h"

#include <cstring>

#include "common/game_state.h"
#include "common/settings.h"

void uciCommand(const char* word, char* rest) {
    (void)rest;
    if (std::strcmp(word, "quit") == 0) {
        gameControl.pendingCommand = CommandQuit;
        analysisMode = 0;
        stopRequest = StopAbort;
    }
}
