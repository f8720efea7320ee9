// SPDX-License-Identifier: GPL-3.0-or-later
// The one place a table's answer becomes a search score.
#pragma once

#include "search/values.h"
#include "tablebase/result.h"

// The score (centipawns, the side to move's view) of a table's answer at a
// node `ply` plies from the root: a draw 0, a win in n moves mateIn(ply +
// 2n), a loss after n moves matedAt(ply + 2n). The mating move of a win lands
// at ply + 2n - 1, so a table's win scores one below the same mate found by
// the search itself.
constexpr int tablebaseScore(TablebaseResult result, int ply) {
    switch (result.outcome) {
    case TablebaseOutcome::Win: return mateIn(ply + 2 * result.moves);
    case TablebaseOutcome::Loss: return matedAt(ply + 2 * result.moves);
    case TablebaseOutcome::Draw: break;
    }
    return 0;
}
