// SPDX-License-Identifier: GPL-3.0-or-later
// The endgame step of the main search at nodes with at most TablebaseMaxMen
// men: recognised draws, then the tables (when a probe is due), settle the
// node before any evaluation or move.
#pragma once

#include "search/thread.h"
#include "tablebase/max_men.h"

// True when the node is settled; score is then its value for the side to
// move (0 for a draw, which a PV node turns into its draw score). depth is
// the node's remaining depth in quarter plies.
bool tablebaseStep(SearchThread& th, int depth, int& score);
