// SPDX-License-Identifier: GPL-3.0-or-later
// Win, draw and loss chances for a search score: what a score of the engine
// has meant in games with results, given the material left on the board.
//
// The win chance is a logistic curve of the score, 1 / (1 + exp(-(s - a) / b)),
// the loss chance its mirror with -s, and the draw chance what is left. The
// centre a (centipawns: the score at which a win is as likely as not) and
// the spread b (centipawns) are polynomials of the material m, held within
// WdlMaterialLow..WdlMaterialHigh. With a > 0 and b > 0 the two curves never
// overlap, so the draw chance is never negative; a higher score raises the
// win chance and lowers the loss chance; at score 0 both are equal. The
// constants are fitted by tools/wdl-fit.py (doc/wdl.md).
#pragma once

#include "board/position.h"

// Chances of the side to move, per mille; win + draw + loss == 1000.
struct WdlChances {
    int win = 0;
    int draw = 1000;
    int loss = 0;
};

// Material on the board for the model: pawns 1, knights and bishops 3, rooks
// 5, queens 9, both sides (0..78 in a normal game).
int wdlMaterial(const Position& pos);

// Chances for a score (centipawns from the side to move's view; a mate score
// as search/values.h defines it is a certain win or loss).
WdlChances wdlOfScore(int score, int material);

// Expected score per mille: win + half the draws (0..1000).
int expectedScorePerMille(const WdlChances& c);
