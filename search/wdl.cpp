// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/wdl.h"

#include <cmath>

#include "search/values.h"

namespace {

// Pawn units of each piece type for the model's material count (the king
// counts nothing).
constexpr int wdlPieceUnits[6] = {1, 3, 3, 5, 9, 0};

// The polynomials are read at the material held within these bounds (pawn
// units), in the fit as here: the endings below WdlMaterialLow (a twelfth
// of the data) form one group, which keeps the cubics from bending at
// their end on a few pieces whose kind matters more than their count.
constexpr int WdlMaterialLow = 10;
constexpr int WdlMaterialHigh = 78;

// Centre a(m) and spread b(m), centipawns, as cubics in x = m / WdlMaterialHigh:
// a = c0 + c1 x + c2 x^2 + c3 x^3. Fitted by maximum likelihood with
// tools/wdl-fit.py (2026-12-15) on 88,001 positions of the 2400 games of
// data/selfplay.pgn, scored by zarn-wdl-data at displayed depth 2 (every
// third position from ply 12, none in check; doc/wdl.md). Along the
// material the centre runs from 277 (m 10) down to 85 (m 34) and up to 173
// (m 66), the spread from 114 down to 42 (m 30) and up to 146 (m 70).
constexpr double wdlCentre[4] = {529.82, -2495.43, 4371.63, -2270.11};
constexpr double wdlSpread[4] = {235.06, -1223.66, 2342.82, -1214.07};

// Scores beyond this (centipawns) are read as this: far past where both
// curves have reached 0 or 1 per mille, and exp stays finite.
constexpr int WdlScoreCap = 4000;
// Neither polynomial is read below these (centipawns), wherever it would
// dip: a positive centre keeps the two curves apart (the draw chance never
// negative), a positive spread keeps them increasing.
constexpr double WdlCentreFloor = 1.0;
constexpr double WdlSpreadFloor = 10.0;

double cubic(const double (&c)[4], double x) { return c[0] + x * (c[1] + x * (c[2] + x * c[3])); }

// The chance, per mille, that a side whose score is `score` wins.
int winPerMille(int score, double centre, double spread) {
    return int(std::lround(1000.0 / (1.0 + std::exp(-(score - centre) / spread))));
}

}  // namespace

int wdlMaterial(const Position& pos) {
    int units = 0;
    for (int colour = 0; colour < 2; ++colour)
        for (int type = Pawn; type < King; ++type) units += pos.pieceCount[colour][type] * wdlPieceUnits[type];
    return units;
}

WdlChances wdlOfScore(int score, int material) {
    if (isMateScore(score)) return score > 0 ? WdlChances{1000, 0, 0} : WdlChances{0, 0, 1000};
    const int m = material < WdlMaterialLow ? WdlMaterialLow : material > WdlMaterialHigh ? WdlMaterialHigh : material;
    const double x = double(m) / WdlMaterialHigh;
    const double centre = std::fmax(cubic(wdlCentre, x), WdlCentreFloor);
    const double spread = std::fmax(cubic(wdlSpread, x), WdlSpreadFloor);
    const int s = score > WdlScoreCap ? WdlScoreCap : score < -WdlScoreCap ? -WdlScoreCap : score;
    WdlChances c;
    c.win = winPerMille(s, centre, spread);
    c.loss = winPerMille(-s, centre, spread);
    c.draw = 1000 - c.win - c.loss;
    return c;
}

// Half a draw is rounded down.
int expectedScorePerMille(const WdlChances& c) { return c.win + c.draw / 2; }
