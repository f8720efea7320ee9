// SPDX-License-Identifier: GPL-3.0-or-later
// Evaluation speed: full evaluations over a fixed set of positions with a
// warm pawn hash, printed as evaluations per second on one core.
//
// The positions come from pseudo-random legal games (fixed generator, so the
// set is the same on every run) started from a few fixed positions, or from
// the FEN fields of an EPD file named on the command line. Each position is
// kept as a snapshot of the board part of the record and copied into one
// working record before it is evaluated; the time of the copies alone is
// measured too and taken off, so the figure is that of evaluate itself.
// Times are the process's CPU time (the machine may be shared), with the wall
// clock figure beside it.
//
// Usage: zarn-evalbench [rounds] [epd-file]
#include <chrono>
#include <ctime>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pawn_table.h"
#include "platform/files.h"
#include "shell/command_line.h"
#include "tools/version.h"

namespace {

constexpr int PositionTarget = 4096;
constexpr int PliesPerGame = 80;

const char* const startFens[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2P2PPP/R1BQKB1R w KQ - 0 1",
    "2r2rk1/1p1qbppp/p2pbn2/4p3/4P3/1NN1BP2/PPPQ2PP/2KR3R w - - 0 1",
    "8/5pk1/6p1/3P4/1p2P3/1P3K2/6PP/8 w - - 0 1",
    "3r2k1/5ppp/8/2b5/8/1P3N2/P4PPP/3R2K1 b - - 0 1",
};

// Small fixed generator (64-bit linear congruential, high bits used).
struct Generator {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    unsigned next(unsigned bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return unsigned((state >> 33) % bound);
    }
};

// A position's board and keys: everything evaluate reads but the history.
using Snapshot = std::unique_ptr<Position>;

Snapshot takeSnapshot(const Position& pos) {
    Snapshot s = std::make_unique<Position>();
    copyBoard(*s, pos);
    s->historyPly = 0;
    return s;
}

void collectFromGames(std::vector<Snapshot>& out) {
    Generator gen;
    auto pos = std::make_unique<Position>();
    auto moves = std::make_unique<MoveStack>();
    for (int game = 0; int(out.size()) < PositionTarget; ++game) {
        setPositionFromFenOn(*pos, startFens[game % (sizeof startFens / sizeof *startFens)]);
        for (int ply = 0; ply < PliesPerGame && int(out.size()) < PositionTarget; ++ply) {
            resetMoveStack(*moves);
            genAll(*pos, *moves, 0, Promotions::NoBishop);
            const int first = moves->first[0], count = moves->first[1] - first;
            bool moved = false;
            // Try the moves from a random place on until one is legal.
            for (int tried = 0, at = count ? int(gen.next(unsigned(count))) : 0; tried < count && !moved; ++tried)
                moved = makeMove(*pos, moves->entry[first + (at + tried) % count].move) != 0;
            if (!moved) break;
            out.push_back(takeSnapshot(*pos));
        }
    }
}

bool collectFromFile(const char* path, std::vector<Snapshot>& out) {
    FileOpen opened;
    std::FILE* file = openRegularStream(path, "r", &opened);
    if (!file) return false;
    auto pos = std::make_unique<Position>();
    char line[512];
    while (std::fgets(line, sizeof line, file)) {
        if (char* cut = std::strchr(line, ';')) *cut = '\0';
        if (line[0] == '\n' || line[0] == '\0') continue;
        setPositionFromFenOn(*pos, line);
        out.push_back(takeSnapshot(*pos));
    }
    std::fclose(file);
    return !out.empty();
}

struct Stopwatch {
    std::clock_t cpu = std::clock();
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    double cpuSeconds() const { return double(std::clock() - cpu) / CLOCKS_PER_SEC; }
    double wallSeconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printProgramVersion("zarn-evalbench", releaseVersion);
        return 0;
    }
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    if (rounds <= 0) {
        std::printf("usage: zarn-evalbench [rounds] [epd-file] | --version\n");
        return 1;
    }
    if (!allocatePawnTables() || !buildMaterialTable()) {
        std::printf("ERROR (not enough memory): zarn-evalbench\n");
        return 1;
    }

    std::vector<Snapshot> positions;
    if (argc > 2) {
        if (!collectFromFile(argv[2], positions)) {
            std::printf("ERROR (no positions read): %s\n", argv[2]);
            return 1;
        }
    } else {
        collectFromGames(positions);
    }

    auto work = std::make_unique<Position>();
    work->historyPly = 0;

    // Warm the pawn hash and the caches once.
    long long checksum = 0;
    for (const Snapshot& s : positions) {
        copyBoard(*work, *s);
        checksum += evaluate(*work);
    }

    const Stopwatch copyWatch;
    unsigned char sink = 0;
    for (int round = 0; round < rounds; ++round)
        for (const Snapshot& s : positions) {
            copyBoard(*work, *s);
            sink ^= reinterpret_cast<volatile unsigned char*>(work.get())[round & 63];
        }
    const double copySeconds = copyWatch.cpuSeconds(), copyWall = copyWatch.wallSeconds();

    const Stopwatch evalWatch;
    long long sum = 0;
    for (int round = 0; round < rounds; ++round)
        for (const Snapshot& s : positions) {
            copyBoard(*work, *s);
            sum += evaluate(*work);
        }
    const double totalSeconds = evalWatch.cpuSeconds(), totalWall = evalWatch.wallSeconds();

    const double evaluations = double(rounds) * double(positions.size());
    const double evalSeconds = totalSeconds > copySeconds ? totalSeconds - copySeconds : totalSeconds;
    const double evalWall = totalWall > copyWall ? totalWall - copyWall : totalWall;
    std::printf("positions %zu, rounds %d, evaluations %.0f\n", positions.size(), rounds, evaluations);
    std::printf("checksum %lld (%u)\n", checksum, unsigned(sink));
    std::printf("cpu time %.3f s, of which copying positions %.3f s (wall %.3f s, %.3f s)\n", totalSeconds,
                copySeconds, totalWall, copyWall);
    std::printf("evaluations per second: %.0f\n", evaluations / evalSeconds);
    std::printf("evaluations per second with the copies: %.0f\n", evaluations / totalSeconds);
    std::printf("evaluations per second, wall clock: %.0f\n", evaluations / evalWall);
    return sum == checksum * rounds ? 0 : 2;
}
