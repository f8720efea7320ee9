// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-perft on Chess960 positions: the castling field alone or --chess960
// makes the reading, and --divide writes castling as king takes rook there
// and as the king's own move in standard chess.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/engine_process.h"

namespace {

struct PerftRun {
    std::vector<std::string> lines;
    int exitCode;
};

PerftRun runPerft(const std::vector<std::string>& arguments) {
    EngineLaunch launch;
    launch.program = ZARN_PERFT;
    launch.arguments = arguments;
    EngineProcess perft(launch);
    PerftRun run;
    run.lines = perft.readAll(20000);
    run.exitCode = perft.waitExit(20000);
    return run;
}

bool hasLine(const PerftRun& run, const std::string& line) {
    return std::find(run.lines.begin(), run.lines.end(), line) != run.lines.end();
}

TEST(PerftTool, DivideWritesCastlingAsTheGameReadsIt) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> castles;  // expected among the divide lines
        std::string total;
    };
    const Case cases[] = {
        // The king on g1 castles both ways; the field alone says Chess960.
        {{"1k6/8/8/8/8/8/8/R5KR w KQ - 0 1", "1", "--divide"}, {"g1h1 1", "g1a1 1"}, "25"},
        {{"--chess960", "1k6/8/8/8/8/8/8/R5KR w HA - 0 1", "1", "--divide"}, {"g1h1 1", "g1a1 1"}, "25"},
        // A standard-looking position read as Chess960 ...
        {{"--chess960", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1", "--divide"}, {"e1h1 1", "e1a1 1"}, "26"},
        // ... and as standard chess.
        {{"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "1", "--divide"}, {"e1g1 1", "e1c1 1"}, "26"},
    };
    for (const Case& c : cases) {
        const PerftRun run = runPerft(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << c.arguments[0];
        for (const std::string& castle : c.castles) EXPECT_TRUE(hasLine(run, castle)) << castle;
        ASSERT_FALSE(run.lines.empty());
        EXPECT_EQ(run.lines.back(), c.total) << c.arguments[0];
    }
}

TEST(PerftTool, Chess960ReadingRefusesARightWithoutItsRook) {
    const PerftRun standard = runPerft({"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "2"});
    EXPECT_EQ(standard.exitCode, 0);
    const PerftRun chess960 = runPerft({"--chess960", "4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", "2"});
    EXPECT_EQ(chess960.exitCode, 2);
    const PerftRun alone = runPerft({"--chess960"});
    EXPECT_EQ(alone.exitCode, 2);
    ASSERT_FALSE(alone.lines.empty());
    EXPECT_EQ(alone.lines.front(), "usage: zarn-perft [--chess960] \"<fen>\" <depth> [--divide]");
}

}  // namespace
