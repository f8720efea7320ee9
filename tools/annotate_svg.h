// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation graph of an annotated game as a stand-alone SVG picture:
// the score from White's side against the move, held within +-5 pawns
// (mates in rows of their own beyond), one mark per annotated move (a
// circle for White's, a square for Black's), dubious moves, mistakes and
// blunders in their own colours, a legend, the move and its score as each
// mark's hover text, and the game's known tags as the title.
#pragma once

#include <string>

#include "pgn/pgn.h"
#include "tools/annotate_game.h"

constexpr int GraphScoreCap = 500;  // centipawns shown above and below the middle line

std::string evaluationGraph(const PgnGame& game, const GameReport& report);

// Text for XML character data and attribute values: markup characters as
// entities, control characters as blanks, and bytes that are not UTF-8 read
// as Latin-1, so that any tag value makes a well-formed document.
std::string xmlText(const std::string& text);
