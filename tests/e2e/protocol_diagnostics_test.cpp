// The diagnostic commands that work before a protocol is chosen.
#include "tests/e2e/protocol_engine.h"

namespace {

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

}  // namespace
