// SPDX-License-Identifier: GPL-3.0-or-later
// Command dispatch: every input line, from the main loop or from the
// search's input poll, goes through dispatchCommand on the main thread.
#pragma once

#include "shell/game.h"

#include "search/control.h"

// Handles one line (without its line end); the line is cut into words in place.
void dispatchCommand(Game& game, char* line);

// The running search's poll: one waiting line is logged and dispatched, and
// what it asks of the search is answered. When a redirected file has ended,
// a search that only a command can end (pondering or analysis) is given the
// quit that the file never sent.
SearchEvent pollSearchInput(void* owner);

// Takes one line and dispatches it, after logging it. With `wait` it waits
// for a line; at the end of a redirected file it leaves the quit command
// pending instead.
void pollCommand(Game& game, bool wait);

// The reader's lost-line handler: the start of a line dropped as too long
// goes, by its first word, to the protocol in force.
void lostLineCommand(const char* start);
