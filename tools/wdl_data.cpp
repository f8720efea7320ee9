// SPDX-License-Identifier: GPL-3.0-or-later
// The data of the win/draw/loss model (search/wdl.h): positions of games
// with results, each scored by a fixed-depth search of the engine, printed
// one a line for tools/wdl-fit.py to fit.
//
//   zarn-wdl-data [--depth N] [--every N] [--from-ply N] [--games N] GAMES.pgn
//
// From ply --from-ply on (plies played from the game's start, 12 by
// default), every --every-th position of the main line (3 by default) whose
// side to move is not in check and has a move is searched to displayed
// depth --depth (2 by default) with one thread, 8 MB of hash, and printed as
//
//   score material ply result
//
// score in centipawns from the side to move's view (a mate beyond
// +-MateBound, search/values.h), material as wdlMaterial counts it, ply as
// above, result 1, 0 or -1: a win, draw or loss of the side to move. Games
// without a result (*) or that cannot be read whole are passed over; with
// --games N only the first N games of the file are read. The tables are
// cleared as each game begins and kept through its positions, so a game's
// lines are the same whatever games come before it.
// A line of progress goes to standard error every 100 games.
//
//   zarn-wdl-data --chances < "score material" lines
//
// prints the model's chances for each line instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/makemove.h"
#include "board/position.h"
#include "common/game_state.h"
#include "common/settings.h"
#include "pgn/pgn.h"
#include "platform/files.h"
#include "search/bench.h"
#include "search/init.h"
#include "search/parallel.h"
#include "search/root.h"
#include "search/tt.h"
#include "search/wdl.h"
#include "shell/command_line.h"
#include "shell/config.h"
#include "tools/count_option.h"
#include "tools/version.h"

namespace {

// Shallow searches fill little of a table, and a small one is cleared
// quickly as each game begins.
constexpr int DataHashMb = 8;

struct Sampling {
    int depth = 2;     // displayed plies
    int every = 3;     // plies between two sampled positions
    int fromPly = 12;  // first ply sampled
};

// The result from White's view: 1, 0 or -1; false for "*" or none.
bool whiteResult(const PgnGame& game, int* white) {
    const std::string* tag = findTag(game, "Result");
    const std::string& result = !game.result.empty() ? game.result : tag ? *tag : game.result;
    if (result == "1-0")
        *white = 1;
    else if (result == "0-1")
        *white = -1;
    else if (result == "1/2-1/2")
        *white = 0;
    else
        return false;
    return true;
}

// The side to move's score of the position, searched to the fixed depth;
// false when it has no move.
bool scorePosition(const Position& pos, int depth, int* score) {
    const TimeControl clocks = depthOnly(depth);
    SearchLimits limits;
    limits.clocks = &clocks;
    limits.thinkStartMs = gameClockMs();
    limits.options.preserveHash = true;  // the table serves the game's next positions
    SearchMemory memory;
    const SearchResult r = search(pos, limits, memory);
    *score = r.score;
    return r.bestMove != 0;
}

// The sampled positions of one game; returns how many were printed.
int sampleGame(const PgnGame& game, const Sampling& s, Position& pos) {
    int white;
    if (!game.stopped.empty() || !whiteResult(game, &white) || !startPosition(game, pos)) return 0;
    ttClearAll();
    int printed = 0;
    int ply = 0;
    for (const PgnNode& node : game.line.moves) {
        if (ply >= s.fromPly && (ply - s.fromPly) % s.every == 0 && !inCheck(pos)) {
            int score;
            if (scorePosition(pos, s.depth, &score)) {
                const int result = pos.side == White ? white : -white;
                std::printf("%d %d %d %d\n", score, wdlMaterial(pos), ply, result);
                ++printed;
            }
        }
        if (!makeMove(pos, node.move)) break;
        ++ply;
    }
    return printed;
}

// "--name N" with N in lowest..highest; false after a message otherwise.
bool readCount(const char* name, const char* text, int lowest, int highest, int* out) {
    return readCountOption("zarn-wdl-data: ", name, text, lowest, highest, out);
}

int usage() {
    std::fprintf(stderr,
                 "usage: zarn-wdl-data [--depth N] [--every N] [--from-ply N] [--games N] GAMES.pgn | --chances |"
                 " --version\n");
    return 2;
}

// The model read back: each line "score material" of standard input (a
// score in centipawns from the side to move's view, mates as
// search/values.h writes them) is answered "win draw loss expected", per
// mille, so that scripts judge scores by the engine's own chances.
int printChances() {
    char line[256];
    while (std::fgets(line, sizeof line, stdin)) {
        int score = 0, material = 0;
        if (std::sscanf(line, "%d %d", &score, &material) != 2) {
            std::fprintf(stderr, "zarn-wdl-data: not \"score material\": %s", line);
            return 2;
        }
        const WdlChances c = wdlOfScore(score, material);
        std::printf("%d %d %d %d\n", c.win, c.draw, c.loss, expectedScorePerMille(c));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printProgramVersion("zarn-wdl-data", releaseVersion);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--chances") == 0) return printChances();
    Sampling s;
    int gameLimit = 0;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        const bool option = argv[i][0] == '-' && argv[i][1] == '-';
        if (!option) {
            if (path) return usage();
            path = argv[i];
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        const char* name = argv[i - 1] + 2;
        bool ok;
        if (std::strcmp(name, "depth") == 0)
            ok = readCount(name, value, 1, MaxDepthPlies, &s.depth);
        else if (std::strcmp(name, "every") == 0)
            ok = readCount(name, value, 1, MaxGamePly, &s.every);
        else if (std::strcmp(name, "from-ply") == 0)
            ok = readCount(name, value, 0, MaxGamePly, &s.fromPly);
        else if (std::strcmp(name, "games") == 0)
            ok = readCount(name, value, 1, 1 << 30, &gameLimit);
        else
            return usage();
        if (!ok) return 2;
    }
    if (!path) return usage();

    FileOpen opened;
    std::FILE* file = openRegularStream(path, "r", &opened);
    if (!file) {
        std::fprintf(stderr, "zarn-wdl-data: cannot read %s\n", path);
        return 1;
    }
    setDefaultSettings();
    settings.ttMask = ttMaskForMegabytes(DataHashMb);
    if (!initEngineTables(settings) || startSearchThreads(1) < 1) {
        std::fprintf(stderr, "zarn-wdl-data: not enough memory for the search tables\n");
        std::fclose(file);
        return 1;
    }
    std::printf("# score material ply result (side to move; depth %d, every %d plies from ply %d)\n", s.depth, s.every,
                s.fromPly);
    PgnReader reader = pgnFileReader(file);
    PgnGame game;
    auto pos = std::make_unique<Position>();
    long games = 0, positions = 0;
    while ((gameLimit == 0 || games < gameLimit) && readPgnGame(reader, game)) {
        positions += sampleGame(game, s, *pos);
        if (++games % 100 == 0) std::fprintf(stderr, "zarn-wdl-data: %ld games, %ld positions\n", games, positions);
    }
    std::fclose(file);
    std::fflush(stdout);
    std::fprintf(stderr, "zarn-wdl-data: %ld games, %ld positions\n", games, positions);
    return 0;
}
