// The endgame step of the main search at nodes with at most five men:
// recognised draws, then the tables (when a probe is due), settle the node
// before any evaluation or move.
#pragma once

#include "search/thread.h"

// Men on the board (kings included) up to which a node takes the step.
constexpr int TablebaseStepMaxMen = 5;

// True when the node is settled; score is then its value for the side to
// move (0 for a draw, which a PV node turns into its draw score). depth is
// the node's remaining depth in quarter plies.
bool tablebaseStep(SearchThread& th, int depth, int& score);
