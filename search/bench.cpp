#include "search/bench.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "board/position.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "search/input_poll.h"
#include "search/root.h"
#include "search/root_state.h"
#include "search/tt.h"
#include "platform/console_out.h"

const BenchPosition benchPositions[BenchPositionCount] = {
    {"r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ -", 9, 8563901, 23359},
    {"r2qrb1k/1p1b2p1/p2ppn1p/8/3NP3/1BN5/PPP3QP/1K3RR1 w - -", 10, 10913874, 27708},
    {"5r1k/pb2r1bp/1p2B1p1/n7/4qNQ1/4B3/P4PPP/2RR2K1 w - -", 10, 11602712, 23979},
    {"r5k1/p4n1p/6p1/3Pp3/2p1P3/1r6/2B3PP/R4R1K b - -", 13, 8964885, 21088},
};

// Fixed depth, no clock: the limits of a benchmark search.
static TimeControl depthOnly(int depth) { return TimeControl{0, 0, 0, {0, 0}, 0, depth, 0}; }

SearchResult searchBenchPosition(const char* fen, int depth) {
    restartGameClock();
    ttClearAll();
    SearchResult result;
    Position* pos = new (std::nothrow) Position;
    if (pos && setPositionFromFenOn(*pos, fen)) {
        const TimeControl clocks = depthOnly(depth);
        SearchLimits limits;
        limits.clocks = &clocks;
        limits.thinkStartMs = gameClockMs();
        SearchMemory memory;
        result = search(*pos, limits, memory);
    }
    delete pos;
    return result;
}

void runBenchmark(void (*startNewGame)()) {
    const std::uint32_t savedFlags = settings.optionFlags;
    settings.optionFlags &= ~FlagPost;
    // No input is read while the positions are searched, so the searches
    // must end by their depth: analysis (possibly left on over a finished
    // game) is switched off for the benchmark.
    setInputPoll(nullptr);
    const int savedAnalysis = analysisMode;
    analysisMode = 0;
    gameControl.pondering = 0;

    std::int32_t nodeSum = 0, timeSum = 0, referenceNodeSum = 0, referenceTimeSum = 0;
    for (int i = 0; i < BenchPositionCount; ++i) {
        const BenchPosition& row = benchPositions[i];
        startNewGame();
        setPositionFromFen(row.fen);
        const TimeControl clocks = depthOnly(row.depth);
        SearchLimits limits;
        limits.clocks = &clocks;
        const std::uint32_t start = gameClockMs();
        limits.thinkStartMs = start;
        SearchMemory memory;
        const SearchResult result = search(game, limits, memory);
        const std::int32_t elapsed = std::int32_t(gameClockMs() - start);
        const std::int32_t nodes = std::int32_t(result.nodes & 0x7FFFFFFF);
        out("Position %d ->  Time: %dms, Nodes: %d\n", i + 1, elapsed, nodes);
        outFlush();
        nodeSum += nodes;
        timeSum += elapsed;
        referenceNodeSum += row.referenceNodes;
        referenceTimeSum += row.referenceMs;
    }
    // Nodes per millisecond are thousands of nodes per second.
    const float referenceSpeed = float(referenceNodeSum) / float(referenceTimeSum);
    const float speed = float(nodeSum) / float(timeSum > 0 ? timeSum : 1);
    out("\nAvg KNPS on P4 1.7GHz is %.3f  ,  Avg KNPS for this machine is %.3f\n", referenceSpeed, speed);
    out("\n*** Speed Index is %.3f ***\n", speed / referenceSpeed);
    outFlush();
    settings.optionFlags = savedFlags;
    analysisMode = savedAnalysis;
}
