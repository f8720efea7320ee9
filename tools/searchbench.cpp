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
#include "search/bench.h"
#include "search/init.h"
#include "search/root.h"
#include "search/tt.h"
#include "search/values.h"
#include "shell/config.h"

namespace {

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
        if (fixedDepth < 1 || fixedDepth > MaxDepthPlies) {
            std::fprintf(stderr, "depth must be 1..%d\n", MaxDepthPlies);
            return 2;
        }
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--depth N]\n", argv[0]);
        return 2;
    }
    if (!prepareEngine()) return 1;

    unsigned long long totalNodesAll = 0;
    std::uint32_t totalMs = 0, totalCpuMs = 0;
    for (int i = 0; i < BenchPositionCount; ++i) {
        const BenchPosition& b = benchPositions[i];
        const int depth = fixedDepth ? fixedDepth : b.depth;
        const std::uint32_t cpuStart = processMs();
        const unsigned long long nodes = searchBenchPosition(b.fen, depth);
        const std::uint32_t ms = gameClockMs(), cpuMs = processMs() - cpuStart;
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
