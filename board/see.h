// Static exchange test: does the exchange on the move's target square leave
// the moving side at least even? A verdict, not a score.
#pragma once

#include "board/position.h"

int seeNotLosing(const Position& pos, Move move);
