// SPDX-License-Identifier: GPL-3.0-or-later
// The speed-index benchmark ("si"): four fixed positions searched to fixed
// depths from cleared tables, their times and node counts, and this
// machine's speed against reference figures of a Pentium 4 at 1.7 GHz.
#pragma once

#include <cstdint>

#include "search/root_state.h"

// The benchmark positions. Searched one after the other to their depths with
// one thread, each from cleared tables, their node counts add up to the
// fingerprint of search and evaluation.
struct BenchPosition {
    const char* fen;  // board, side, castling, en passant
    int depth;        // displayed plies
    int referenceNodes;
    int referenceMs;  // Pentium 4, 1.7 GHz
};
constexpr int BenchPositionCount = 4;
extern const BenchPosition benchPositions[BenchPositionCount];

// Fixed depth (displayed plies), no clock: the limits of a benchmark search.
TimeControl depthOnly(int depth);

// Searches one position to the displayed depth with cleared tables and the
// game clock restarted first, as a new game would, so that the game clock
// then reads the time it took; returns the search's result (no move and no
// nodes for an unusable FEN). Nothing is reported and no input is read.
SearchResult searchBenchPosition(const char* fen, int depth, const SearchOptions& options);
