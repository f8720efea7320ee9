// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/bench.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "board/position.h"
#include "common/game_state.h"
#include "search/root.h"
#include "search/root_state.h"
#include "search/tt.h"

// Each entry is FEN, depth, reference nodes and reference milliseconds, in the field order of
// BenchPosition.
const BenchPosition benchPositions[BenchPositionCount] = {
    {"r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ -", 9, 8563901, 23359},
    {"r2qrb1k/1p1b2p1/p2ppn1p/8/3NP3/1BN5/PPP3QP/1K3RR1 w - -", 10, 10913874, 27708},
    {"5r1k/pb2r1bp/1p2B1p1/n7/4qNQ1/4B3/P4PPP/2RR2K1 w - -", 10, 11602712, 23979},
    {"r5k1/p4n1p/6p1/3Pp3/2p1P3/1r6/2B3PP/R4R1K b - -", 13, 8964885, 21088},
};

// Every clock field is zero; only the sixth field, the depth, limits the search.
TimeControl depthOnly(int depth) { return TimeControl{0, 0, 0, {0, 0}, 0, depth, 0}; }

// The clock restarts before the table is cleared, but thinkStartMs is read after the clear, so the
// search's own time excludes it.
SearchResult searchBenchPosition(const char* fen, int depth, const SearchOptions& options) {
    restartGameClock();
    ttClearAll();
    SearchResult result;
    // If allocation fails or the FEN is rejected, the default SearchResult is returned with no
    // search run.
    Position* pos = new (std::nothrow) Position;
    if (pos && setPositionFromFenOn(*pos, fen)) {
        const TimeControl clocks = depthOnly(depth);
        SearchLimits limits;
        limits.clocks = &clocks;
        limits.thinkStartMs = gameClockMs();
        limits.options = options;
        SearchMemory memory;
        result = search(*pos, limits, memory);
    }
    // Deleting a null pointer after a failed allocation is harmless.
    delete pos;
    return result;
}
