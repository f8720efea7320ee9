// SPDX-License-Identifier: GPL-3.0-or-later
// The diagnostic commands that work before a protocol is chosen.
#include <regex>

#include "tests/e2e/protocol_engine.h"

namespace {

// "chk" and "chk x" must print nothing, since the first line read after them has to be the
// evaluation from "chk e". That works before a protocol is chosen and sees the start position.
// After "uci", the same command sees the position set by the UCI "position" line.
TEST(Diagnostics, EvaluationCommand) {
    ProtocolEngine engine;
    skipBanner(engine);
    engine.send("chk");
    engine.send("chk x");
    engine.send("chk e");
    EXPECT_EQ(engine.line(), "Eval: 10");  // the start position: the tempo of the side to move
    engine.send("uci");
    EXPECT_TRUE(engine.untilPrefix("uciok").has_value());
    engine.send("position fen 4k3/8/8/8/8/8/8/3QK3 b - -");
    engine.send("chk e");
    auto eval = engine.line();
    ASSERT_TRUE(eval.has_value());
    EXPECT_EQ(eval->rfind("Eval: -", 0), 0u) << *eval;  // Black to move, a queen down
}

// Each row is waited for up to 120 seconds, because each of the four positions is a timed search.
// After the rows come a blank line, the line of averages (whose reference figure is fixed text,
// the machine's own figure having three decimals), another blank line and the index.
TEST(Diagnostics, SpeedIndexPrintsFourPositionsAndTheIndex) {
    ProtocolEngine engine;
    skipBanner(engine);
    engine.send("si");
    static const std::regex row(R"(Position [1-4] ->  Time: \d+ms, Nodes: \d+)");
    for (int i = 0; i < 4; ++i) {
        auto line = engine.line(120000);
        ASSERT_TRUE(line.has_value());
        EXPECT_TRUE(std::regex_match(*line, row)) << *line;
    }
    EXPECT_EQ(engine.line(), "");
    auto speeds = engine.line();
    ASSERT_TRUE(speeds.has_value());
    EXPECT_TRUE(std::regex_match(*speeds, std::regex(R"(Avg KNPS on P4 1\.7GHz is 416\.558  ,  Avg KNPS for this machine is \d+\.\d{3})")))
        << *speeds;
    EXPECT_EQ(engine.line(), "");
    auto index = engine.line();
    ASSERT_TRUE(index.has_value());
    EXPECT_TRUE(std::regex_match(*index, std::regex(R"(\*\*\* Speed Index is \d+\.\d{3} \*\*\*)"))) << *index;
}

}  // namespace
