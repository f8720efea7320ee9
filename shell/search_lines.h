// SPDX-License-Identifier: GPL-3.0-or-later
// The search's progress in the protocol's words: the thinking line (xboard
// "post" line or UCI "info score ... pv"), the UCI MultiPV block, iteration
// start and current move lines, the xboard analysis status and hint. Every
// format is written once, here; "post"/"nopost" and the protocol in force are
// read as each line comes, so they take effect during a search.
#pragma once

#include "shell/game.h"

#include "search/control.h"

// The score field of the UCI lines: "cp <centipawns>" or "mate <moves>"
// (negative when the engine is mated). Returns the kind, writes the value.
const char* uciScoreKind(int score, int* value);

// The reporter of one search of `game` in the protocol in force; the last
// thinking line (reprinted at a ponder hit) starts empty.
SearchReporter protocolReporter(Game& game);
