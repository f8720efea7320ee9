// SPDX-License-Identifier: GPL-3.0-or-later
// What a table says about a position, in the tables' own terms: a draw, or
// a win or a loss for the side to move with its distance in moves. Turning
// that into a search score is the search's business (search/tablebase_score.h).
#pragma once

enum class TablebaseOutcome : int { Draw, Win, Loss };

struct TablebaseResult {
    TablebaseOutcome outcome;
    // Moves of the side to move. Win: it mates with its n-th move (n >= 1).
    // Loss: it is mated after n moves of its own (0: it is mated now).
    // Draw: 0.
    int moves;

    friend constexpr bool operator==(const TablebaseResult&, const TablebaseResult&) = default;
};
