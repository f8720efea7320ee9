// SPDX-License-Identifier: GPL-3.0-or-later
// The search's reports to its caller's reporter (search/control.h): the best
// line, checked move by move, the MultiPV lines, the iteration start, the
// current root move, the ponder hit and the status asked for. The texts of
// the protocols are the caller's; the search only says what it found.
#pragma once

#include "search/root_state.h"

// The best line of the root record at displayed depth `depth` (quarter
// plies, at least 1) with `score`. The line is checked move by move first:
// it is cut at the first move that cannot be played, and extended from the
// transposition table up to depth / OnePly moves, so that the line reported
// and the result's line are the same.
void reportBestLine(RootSearch& rs, int depth, int score);
// The iteration of `plies` displayed plies begins.
void reportIterationStart(const RootSearch& rs, int plies);
// The root move of display number `number` is searched.
void reportCurrentMove(const RootSearch& rs, Move move, int number);
// The stored MultiPV lines, best first, up to the first empty record.
void reportMultiPv(const RootSearch& rs);
// The ponder search became the real search.
void reportPonderHit(const RootSearch& rs);
// Where the search stands, as the caller asked.
void reportStatus(const RootSearch& rs);
