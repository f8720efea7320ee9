// SPDX-License-Identifier: GPL-3.0-or-later
// The xboard protocol handler: one call per input line once xboard mode is
// chosen, given the lower-cased first word and the rest of the line. It only
// records requests (pending command, pending move, stop request, settings,
// clocks) or answers at once; the main loop and game control do the work.
#pragma once

#include "shell/game.h"

void xboardCommand(Game& game, const char* word, char* rest);

// A move word in coordinate notation ("e2e4", "e7e8q"): false, with both
// squares -1, unless its first four characters name two squares.
bool readMoveWord(const char* word, PendingMove* out);

// A line the input reader dropped as too long, given its lower-cased first
// word: a lost "setboard", "new", "undo", "remove" or move would have changed
// the position, so the game is left without one (moves and "go" are refused)
// rather than played on from the wrong position.
void xboardLostLine(Game& game, const char* word);
