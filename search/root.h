// SPDX-License-Identifier: GPL-3.0-or-later
// The root search and iterative deepening: the search as a call. search
// copies the root position into the main thread's root record, searches it
// one ply deeper at a time until a limit or a stop request ends it, and
// returns the move to play, the ponder move and the score. rootSearch
// searches every root move of one iteration, keeps the best line (row 0 of
// the root record's principal variation) and the MultiPV lines.
// Depths in quarter plies; an iteration is shown as displayedDepth(depth).
#pragma once

#include "board/position.h"
#include "search/root_state.h"

// Searches `root` within `limits`; `memory` carries what the game's
// searches remember of each other (last score, snapshots, lag) and is
// updated. With no root record (memory short) the result is empty.
SearchResult search(const Position& root, const SearchLimits& limits, SearchMemory& memory);

// Fills the context's pruning rules from the options `s` (pruning type, the
// razor margins of the pruning level, the tablebase probe depth) and its draw
// scores from the contempt for the searching side.
void prepareSearchContext(SearchContext& context, const SearchOptions& s, int searchingSide);

// One iteration of the root search at `depth` quarter plies.
int rootSearch(RootSearch& rs, int depth);

// New game: forget the previous search's side (so that the first search does
// not clear the tables), its score and its snapshots; the lag average stays.
void forgetPreviousSearches(SearchMemory& memory);
