// The two endgame recognisers the evaluation driver calls; they are defined
// with the rest of the endgame knowledge.
#pragma once

#include "board/position.h"

// Lone bishop with rook pawns whose promotion square is of the other colour
// than the bishop, the defending king in the corner: true when drawn. colour
// is the side that is ahead.
bool wrongBishopDraw(const Position& pos, int colour);

// Exactly one bishop per side and the two on squares of different colours.
bool oppositeBishops(const Position& pos);
