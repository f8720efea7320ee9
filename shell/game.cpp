// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/game.h"

#include <cstring>

// 60 plies: the deepest search (MaxDepthPlies, search/values.h).
Game theGame = [] {
    // Zero-initialises the whole game first; control then takes engine colour 6 (none), an empty
    // pending move (-1, -1) and lastPlyIndex -1, as after a new game.
    Game g{};
    g.control = {6, 0, 0, CommandNone, {}, {-1, -1, 0}, 0, 0, BookTries, 0, 0, -1, 0, 0, 0,
                 false, SearchEvent::Read, StatusWanted::None};
    g.clocks = {0, DefaultMoveTime, 0, {0, 0}, DefaultMoveTime, 60, InitialLagEstimate};
    return g;
}();

void requestSearchEvent(Game& game, SearchEvent event) {
    game.control.searchEvent = event;
    // Clearing pondering lets the search take the move as its own at its next poll; outside a
    // search the flag stays.
    if (event == SearchEvent::PonderHit && game.control.searching) game.control.pondering = 0;
}

void requestSearchStatus(Game& game, StatusWanted what) { game.control.statusWanted = what; }

SearchEvent takeSearchEvent(Game& game, const TimeControl& before) {
    const SearchEvent event = game.control.searchEvent;
    game.control.searchEvent = SearchEvent::Read;
    if (event != SearchEvent::Read) return event;
    // The byte comparison catches any clock word a handler changed; a status request left set then
    // waits for a later poll.
    if (std::memcmp(&before, &game.clocks, sizeof before) != 0) return SearchEvent::NewClocks;
    if (game.control.statusWanted != StatusWanted::None) return SearchEvent::Status;
    return SearchEvent::Read;
}
