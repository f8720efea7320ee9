// SPDX-License-Identifier: GPL-3.0-or-later
// Search speed and fingerprint: searches the four benchmark positions to
// their fixed depths, each from cleared tables, and prints the nodes, the
// time and the nodes per second of each and of all. With one thread the
// total node count is the fingerprint of search and evaluation. Speeds are
// given by the wall clock and by the processor time of this process, which a
// busy machine does not distort for one thread; with more threads the wall
// clock time to reach the depths is the figure that counts.
//
//   zarn-searchbench              the depths of the benchmark table, one thread
//   zarn-searchbench --depth N    every position to displayed depth N
//   zarn-searchbench --threads N  N search threads (1..8)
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
#include "search/parallel.h"
#include "search/root.h"
#include "search/tt.h"
#include "search/values.h"
#include "shell/command_line.h"
#include "shell/config.h"
#include "tools/count_option.h"
#include "tools/version.h"

namespace {

// The engine's tables with their default sizes (no configuration file) and
// the given number of search threads.
bool prepareEngine(int threads) {
    setDefaultSettings();
    if (!initEngineTables(settings)) return false;
    return startSearchThreads(threads) >= threads;
}

// "--name N" with N in lowest..highest; false after a message otherwise.
bool readCount(const char* name, const char* text, int lowest, int highest, int* out) {
    return readCountOption("", name, text, lowest, highest, out);
}

unsigned long long perSecond(unsigned long long nodes, std::uint32_t ms) {
    return nodes * 1000ULL / (ms > 0 ? ms : 1);
}

// Processor time of this process in milliseconds.
std::uint32_t processMs() { return std::uint32_t(std::clock() * 1000.0 / CLOCKS_PER_SEC); }

}  // namespace

int main(int argc, char** argv) {
    int fixedDepth = 0, threads = 1;
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printProgramVersion("zarn-searchbench", releaseVersion);
        return 0;
    }
    for (int i = 1; i < argc; i += 2) {
        const bool depth = std::strcmp(argv[i], "--depth") == 0;
        const bool count = std::strcmp(argv[i], "--threads") == 0;
        if ((!depth && !count) || i + 1 >= argc) {
            std::fprintf(stderr, "usage: %s [--depth N] [--threads N] | --version\n", argv[0]);
            return 2;
        }
        if (depth && !readCount("depth", argv[i + 1], 1, MaxDepthPlies, &fixedDepth)) return 2;
        if (count && !readCount("threads", argv[i + 1], 1, MaxSearchThreads, &threads)) return 2;
    }
    if (!prepareEngine(threads)) return 1;
    SearchOptions options;  // the engine's defaults
    options.threads = threads;

    unsigned long long totalNodesAll = 0;
    std::uint32_t totalMs = 0, totalCpuMs = 0;
    for (int i = 0; i < BenchPositionCount; ++i) {
        const BenchPosition& b = benchPositions[i];
        const int depth = fixedDepth ? fixedDepth : b.depth;
        const std::uint32_t cpuStart = processMs();
        const SearchResult result = searchBenchPosition(b.fen, depth, options);
        const unsigned long long nodes = result.nodes;
        const std::uint32_t ms = gameClockMs(), cpuMs = processMs() - cpuStart;
        totalNodesAll += nodes;
        totalMs += ms;
        totalCpuMs += cpuMs;
        std::printf("Position %d: depth %2d  best %-5s  score %6d  nodes %10llu  time %6u ms  nps %8llu  cpu %6u ms  nps %8llu\n",
                    i + 1, depth, result.bestMove ? moveToCoord(result.bestMove) : "none", result.score, nodes,
                    unsigned(ms), perSecond(nodes, ms), unsigned(cpuMs), perSecond(nodes, cpuMs));
        std::fflush(stdout);
    }
    std::printf("Total: nodes %llu  time %u ms  nps %llu  cpu %u ms  nps %llu\n", totalNodesAll, unsigned(totalMs),
                perSecond(totalNodesAll, totalMs), unsigned(totalCpuMs), perSecond(totalNodesAll, totalCpuMs));
    return 0;
}
