// SPDX-License-Identifier: GPL-3.0-or-later
// Move ordering: the staged move picker of ordinary nodes, the one-off
// ordering of pre-generated lists (evasions, root), killers and history.
#pragma once

#include <cstdint>

#include "board/move_list.h"
#include "board/position.h"
#include "search/ordering.h"

struct SearchThread;

constexpr int MaxDeferred = 16;  // losing captures a picker can put aside

// Staged move picker state of one search ply.
struct MovePicker {
    std::int32_t stage;   // a PickStage
    std::int32_t cursor;
    Move hashMove;
    Move killerTried[4];
    Move deferred[MaxDeferred];
    std::int32_t deferredCount;
};

// MovePicker stages. PickKillers + j means killer j was the last move handed
// out; PickKillers + 3 is also "quiet generation next" (PickGenQuiets).
enum PickStage : int {
    PickPresorted = 0,    // a list generated and sorted by the caller
    PickHashMove = 1,
    PickGenCaptures = 2,
    PickCaptures = 3,     // captures that do not lose material
    PickKillers = 4,      // 4..7
    PickGenQuiets = 7,
    PickQuiets = 8,       // quiet moves that are neither hash move nor killer
    PickDeferred = 9,     // losing captures put aside in PickCaptures
};

// Prepares the current ply's picker for an ordinary node (stages from the
// hash move on; hashMove 0 when there is none) ...
void pickerStart(SearchThread& th, Move hashMove);
// ... or for a node whose list the caller generated and sorted already.
void pickerStartSorted(SearchThread& th);
// The next move of the node at th.ply, 0 when there are no more. The
// picker's stage after the call tells what kind of move it was.
Move nextMove(SearchThread& th);

// Selection step over list.entry[cursor, end): brings the best remaining entry
// to the cursor by exchanging it with every later entry of greater score.
void selectBest(MoveStack& list, int cursor, int end);
// Stable sort of list.entry[first, end), greatest score first.
void sortMoves(MoveStack& list, int first, int end);
// Scores the current ply's list by the bands above and sorts it.
void orderMoveList(SearchThread& th, Move hashMove);

// Cutoff bookkeeping for a quiet move at the current ply.
void killerUpdate(SearchThread& th, Move move);
// history[to * 64 + code of the piece on from] += (depth / 4)^2, depth in
// quarter plies; the move is not yet made.
void historyUpdate(const Position& pos, Move move, int depth);
void resetHistory();
void clearKillers(SearchThread& th);
