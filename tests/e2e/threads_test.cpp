// SPDX-License-Identifier: GPL-3.0-or-later
// The parallel search over pipes: an eight-thread search answers "stop",
// "ponderhit", "quit" and the end of its input at once, and a long run of
// short searches on eight threads never hangs.
#include "tests/e2e/protocol_engine.h"

namespace {

bool isBestMove(const std::string& s) { return s.rfind("bestmove ", 0) == 0; }

// UCI with eight search threads, ready for a search.
void startEightThreads(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.untilPrefix("uciok"));
    engine.send("setoption name MaxThreads value 8");
    engine.send("isready");
    ASSERT_TRUE(engine.untilPrefix("readyok"));
}

// What ends a running eight-thread search, and what must follow at once.
struct Interruption {
    const char* name;
    const char* go;
    const char* line;  // sent after the search has run a while; null: input closed
    bool exits;        // the program ends (after its bestmove)
};

const Interruption interruptions[] = {
    {"stop", "go infinite", "stop", false},
    // A short clock: after the ponder hit the search keeps only its budget.
    {"ponderhit", "go ponder wtime 2000 btime 2000", "ponderhit", false},
    {"quit", "go infinite", "quit", true},
    {"end of input", "go infinite", nullptr, true},
};

TEST(ParallelSearch, EightThreadsAnswerStopPonderhitQuitAndEndOfInputAtOnce) {
    for (const Interruption& c : interruptions) {
        ProtocolEngine engine;
        startEightThreads(engine);
        engine.send("position startpos moves e2e4");
        engine.send(c.go);
        // Deep enough for split points to be in use.
        ASSERT_TRUE(engine.untilPrefix("info depth 8", 20000)) << c.name;
        if (c.line)
            engine.send(c.line);
        else
            engine.closeInput();
        if (c.exits) {
            EXPECT_EQ(engine.exitCode(3000), 0) << c.name;
        } else {
            EXPECT_TRUE(engine.until(isBestMove, 3000)) << c.name;
            engine.send("quit");
            EXPECT_EQ(engine.exitCode(3000), 0) << c.name;
        }
    }
}

TEST(ParallelSearch, ManyShortEightThreadSearchesAllAnswer) {
    ProtocolEngine engine;
    startEightThreads(engine);
    const char* searches[] = {"go depth 6", "go movetime 20", "go wtime 300 btime 300", "go depth 1"};
    const char* positions[] = {
        "position startpos",
        "position fen r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1",
        "position fen r5k1/p4n1p/6p1/3Pp3/2p1P3/1r6/2B3PP/R4R1K b - - 0 1",
    };
    for (int i = 0; i < 120; ++i) {
        engine.send(positions[i % 3]);
        engine.send(searches[i % 4]);
        ASSERT_TRUE(engine.until(isBestMove, 10000)) << "search " << i << ": " << searches[i % 4];
    }
    engine.send("isready");
    EXPECT_TRUE(engine.untilPrefix("readyok"));
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(3000), 0);
}

}  // namespace
