#include "shell/game.h"

#include <cstring>

GameControl gameControl = {6, 0, 0, CommandNone, {}, {-1, -1, 0}, 0, 0, BookTries, 0, 0, -1, 0, 0, 0,
                           false, SearchEvent::Read, StatusWanted::None};
// 60 plies: the deepest search (MaxDepthPlies, search/values.h).
TimeControl timeControl = {0, DefaultMoveTime, 0, {0, 0}, DefaultMoveTime, 60, InitialLagEstimate};
int analysisMode = 0;

void requestSearchEvent(SearchEvent event) {
    gameControl.searchEvent = event;
    if (event == SearchEvent::PonderHit && gameControl.searching) gameControl.pondering = 0;
}

void requestSearchStatus(StatusWanted what) { gameControl.statusWanted = what; }

SearchEvent takeSearchEvent(const TimeControl& before) {
    const SearchEvent event = gameControl.searchEvent;
    gameControl.searchEvent = SearchEvent::Read;
    if (event != SearchEvent::Read) return event;
    if (std::memcmp(&before, &timeControl, sizeof before) != 0) return SearchEvent::NewClocks;
    if (gameControl.statusWanted != StatusWanted::None) return SearchEvent::Status;
    return SearchEvent::Read;
}
