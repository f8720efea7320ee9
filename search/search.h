// SPDX-License-Identifier: GPL-3.0-or-later
// The main search: a principal-variation alpha-beta search in quarter-ply
// depths over three mutually recursive node kinds. searchPV searches with an
// open window; searchZW is a zero-window node whose side to move is not in
// check; searchCheck a zero-window node whose side to move is in check.
// Each searches the position of a thread record (th.pos at th.ply).
//
// Scores and depths are in the units of search/values.h. All three functions
// fail soft and return 0 at once when the record's stop flag is set; every
// caller then ignores the result and returns 0 itself.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "search/node.h"
#include "search/thread.h"
#include "search/values.h"

// Zero-window node flags.
constexpr int CutNode = 4;    // the node is expected to fail high
constexpr int AllowIID = 8;   // internal iterative deepening may run here
constexpr int NodeFlags = CutNode | AllowIID;  // the PV search's zero-window children

int searchPV(SearchThread& th, int alpha, int beta, int depth, int parentEval);
int searchZW(SearchThread& th, int alpha, int beta, int depth, int flags);
int searchCheck(SearchThread& th, int alpha, int beta, int depth, int flags);

// The helper's share of a split node (th.parent): moves taken from the node
// until none is left or a fail high, searched by the node kind's own move
// loop; leaves the helper's best score and the move of its best score above
// alpha in th.task.
void searchSplit(SearchThread& th);

// The side to move may pass (null move): it has a rook, a queen or two
// minor pieces, so that zugzwang is unlikely.
bool hasNullMoveMaterial(const Position& pos);
