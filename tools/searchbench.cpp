// Search speed and fingerprint: searches the four benchmark positions to
// their fixed depths with one thread, each from cleared tables, and prints
// the nodes, the time and the nodes per second of each and of all. The total
// node count is the fingerprint of search and evaluation. Speeds are given
// by the wall clock and by the processor time of this process, which a busy
// machine does not distort.
//
//   zarn-searchbench            the depths of the benchmark table
//   zarn-searchbench --depth N  every position to displayed depth N
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>

#include "board/notation.h"
#include "board/position.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "search/init.h"
#include "search/root.h"
#include "search/tt.h"
#include "shell/config.h"

namespace {

struct BenchPosition {
    const char* fen;
    int depth;  // displayed plies
};

constexpr BenchPosition benchPositions[4] = {
    {"r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ -", 9},
    {"r2qrb1k/1p1b2p1/p2ppn1p/8/3NP3/1BN5/PPP3QP/1K3RR1 w - -", 10},
    {"5r1k/pb2r1bp/1p2B1p1/n7/4qNQ1/4B3/P4PPP/2RR2K1 w - -", 10},
    {"r5k1/p4n1p/6p1/3Pp3/2p1P3/1r6/2B3PP/R4R1K b - -", 13},
};

// The engine's defaults (no configuration file) with one thread and no
// thinking output.
bool prepareEngine() {
    setDefaultSettings();
    settings.threads = 1;
    if (!initEngineTables()) return false;
    settings.optionFlags = 0;
    return true;
}

unsigned long long perSecond(unsigned long long nodes, std::uint32_t ms) {
    return nodes * 1000ULL / (ms > 0 ? ms : 1);
}

// Processor time of this process in milliseconds.
std::uint32_t processMs() { return std::uint32_t(std::clock() * 1000.0 / CLOCKS_PER_SEC); }

}  // namespace

int main(int argc, char** argv) {
    int fixedDepth = 0;
    if (argc == 3 && std::strcmp(argv[1], "--depth") == 0) {
        fixedDepth = std::atoi(argv[2]);
        if (fixedDepth < 1 || fixedDepth > 60) {
            std::fprintf(stderr, "depth must be 1..60\n");
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--depth N]\n", argv[0]);
        return 2;
    }
    if (!prepareEngine()) return 1;

    unsigned long long totalNodesAll = 0;
    std::uint32_t totalMs = 0, totalCpuMs = 0;
    for (int i = 0; i < 4; ++i) {
        const BenchPosition& b = benchPositions[i];
        ttClearAll();
        resetSearchForNewGame();
        restartGameClock();
        setPositionFromFen(b.fen);
        const int depth = fixedDepth ? fixedDepth : b.depth;
        timeControl = TimeControl{0, 0, 0, {0, 0}, 0, depth, 0};

        const std::uint32_t start = gameClockMs(), cpuStart = processMs();
        runSearch();
        const std::uint32_t ms = gameClockMs() - start, cpuMs = processMs() - cpuStart;
        const unsigned long long nodes = totalNodes;
        totalNodesAll += nodes;
        totalMs += ms;
        totalCpuMs += cpuMs;
        std::printf("Position %d: depth %2d  best %-5s  score %6d  nodes %10llu  time %6u ms  nps %8llu  cpu %6u ms  nps %8llu\n",
                    i + 1, depth, game.pvLength[0] > 0 ? moveToCoord(game.pv[0][0]) : "none", lastScore, nodes,
                    unsigned(ms), perSecond(nodes, ms), unsigned(cpuMs), perSecond(nodes, cpuMs));
        std::fflush(stdout);
    }
    std::printf("Total: nodes %llu  time %u ms  nps %llu  cpu %u ms  nps %llu\n", totalNodesAll, unsigned(totalMs),
                perSecond(totalNodesAll, totalMs), unsigned(totalCpuMs), perSecond(totalNodesAll, totalCpuMs));
    return 0;
}
