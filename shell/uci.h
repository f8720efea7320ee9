// SPDX-License-Identifier: GPL-3.0-or-later
// The UCI protocol handler: one call per input line once UCI mode is chosen,
// given the lower-cased first word and the rest of the line. It only records
// requests (pending command, stop request, settings, clocks, the position
// text and its parked moves) or answers at once; the main loop and game
// control do the work and print "bestmove".
#pragma once

#include "shell/game.h"

void uciCommand(Game& game, const char* word, char* rest);

// A line the input reader dropped as too long, given its lower-cased first
// word: a lost "position" leaves the game without a position, so that "go"
// is refused rather than answered for the position before it.
void uciLostLine(Game& game, const char* word);
