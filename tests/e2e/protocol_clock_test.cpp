// SPDX-License-Identifier: GPL-3.0-or-later
// Clocks and numbers, end to end: every clock a front end can send gives a
// finite search that keeps its time, input is read however long an
// iteration takes, and numbers beyond their range are held at its ends.
// Waits are generous; the limits asserted are the ones the engine promises.
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/e2e/protocol_engine.h"

namespace {

using Clock = std::chrono::steady_clock;

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

void startProtocol(ProtocolEngine& engine, bool uci) {
    skipBanner(engine);
    if (uci) {
        engine.send("uci");
        ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
        engine.send("isready");
        ASSERT_TRUE(engine.untilPrefix("readyok").has_value());
    } else {
        engine.send("xboard");
        engine.send("protover 2");
        ASSERT_TRUE(engine.untilPrefix("feature done=1").has_value());
    }
}

// The engine's answer to a search: "bestmove" in UCI, "move" in xboard.
std::optional<std::string> answer(ProtocolEngine& engine, bool uci, int timeoutMs) {
    return engine.until([uci](const std::string& s) { return startsWith(s, uci ? "bestmove " : "move "); }, timeoutMs);
}

// A legal move, not "0000", answers the search within the time.
void expectBestMove(ProtocolEngine& engine, int timeoutMs) {
    auto best = engine.untilPrefix("bestmove ", timeoutMs);
    ASSERT_TRUE(best.has_value());
    EXPECT_NE(*best, "bestmove 0000");
}

// Eight queens a side and no pawns: a position no game reaches, whose first
// iteration takes about a minute on its own.
constexpr const char* QueensFen = "1qq1kqq1/qq4qq/8/8/8/8/QQ4QQ/1QQ1KQQ1 w - - 0 1";

// ------------------------------------------------------- move now, not never

// A clock that rounds to no time at all (movetime 0, less than 10 ms left,
// with or without an increment or moves to go, an increment-only control,
// "st 0") asks for a quick move, not an endless search.
TEST(Clocks, AClockWithNoTimeLeftGivesAQuickMove) {
    struct Case {
        const char* what;
        bool uci;
        std::vector<const char*> setup;
        const char* go;
    };
    const Case cases[] = {
        {"movetime 0", true, {"position startpos"}, "go movetime 0"},
        {"9 ms left", true, {"position startpos"}, "go wtime 9 btime 9"},
        {"5 ms left and an increment", true, {"position startpos"}, "go wtime 5 btime 5 winc 1000 binc 1000"},
        {"5 ms left, moves to go", true, {"position startpos"}, "go wtime 5 btime 5 movestogo 10"},
        {"increment only", false, {"new", "force", "level 0 0 1"}, "go"},
        {"no base time, moves per control", false, {"new", "force", "level 40 0 0"}, "go"},
        {"st 0", false, {"new", "force", "st 0"}, "go"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtocolEngine engine;
        startProtocol(engine, c.uci);
        for (const char* line : c.setup) engine.send(line);
        const auto start = Clock::now();
        engine.send(c.go);
        EXPECT_TRUE(answer(engine, c.uci, 5000).has_value());
        EXPECT_LT(msSince(start), 1000);
    }
}

// ------------------------------------------------- fixed time per move kept

// Several moves with a fixed second each: every answer reaches the front
// end within the second (the engine keeps a margin for its lag and for the
// time between two looks at the clock), and none comes at once because a
// clock of its own had run down.
TEST(Clocks, FixedTimePerMoveIsKept) {
    struct Case {
        const char* what;
        bool uci;
    };
    const Case cases[] = {{"xboard st 1", false}, {"uci movetime 1000", true}};
    constexpr int Moves = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtocolEngine engine;
        startProtocol(engine, c.uci);
        if (!c.uci)
            for (const char* line : {"new", "post", "st 1", "force"}) engine.send(line);
        std::string moves;
        std::vector<long long> times;
        for (int i = 0; i < Moves; ++i) {
            if (c.uci) engine.send("position startpos" + (moves.empty() ? "" : " moves" + moves));
            const auto start = Clock::now();
            engine.send(c.uci ? "go movetime 1000" : "go");
            auto move = answer(engine, c.uci, 5000);
            times.push_back(msSince(start));
            ASSERT_TRUE(move.has_value()) << "move " << i + 1;
            if (c.uci)
                moves += " " + move->substr(9, move->find(' ', 9) - 9);
            else
                engine.send("force");  // the other side thinks on the next "go"
        }
        const long long longest = *std::max_element(times.begin(), times.end());
        const long long shortest = *std::min_element(times.begin(), times.end());
        EXPECT_LT(longest, 1000);
        EXPECT_GT(shortest, 200);
    }
}

// ----------------------------------------- input during the first iterations

// While the first iteration of the queens position runs, input is read and
// the hard limit is kept: "isready", "ping", "quit" and a move time are
// answered within a second or two, not after a minute.
TEST(Clocks, InputAndTheLimitAreReadInTheFirstIteration) {
    struct Case {
        const char* what;
        bool uci;
        std::vector<const char*> start;  // the search begins with the last line
        const char* probe;               // sent 300 ms later; nullptr: none
        const char* expected;            // prefix of the answer; nullptr: the program ends
        int withinMs;                    // from the probe, or from the start without one
    };
    const std::string position = std::string("position fen ") + QueensFen;
    const std::string setboard = std::string("setboard ") + QueensFen;
    const Case cases[] = {
        {"uci isready", true, {position.c_str(), "go infinite"}, "isready", "readyok", 1500},
        {"uci stop", true, {position.c_str(), "go infinite"}, "stop", "bestmove ", 1500},
        {"uci quit", true, {position.c_str(), "go infinite"}, "quit", nullptr, 1500},
        {"uci movetime", true, {position.c_str(), "go movetime 500"}, nullptr, "bestmove ", 2000},
        {"xboard ping", false, {"new", "force", setboard.c_str(), "st 60", "go"}, "ping 7", "pong 7", 1500},
        {"xboard move now", false, {"new", "force", setboard.c_str(), "st 60", "go"}, "?", "move ", 1500},
        {"xboard st", false, {"new", "force", setboard.c_str(), "st 1", "go"}, nullptr, "move ", 2500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtocolEngine engine;
        startProtocol(engine, c.uci);
        for (const char* line : c.start) engine.send(line);
        if (c.probe) {
            engine.readFor(300);
            engine.send(c.probe);
        }
        const auto start = Clock::now();
        if (c.expected) {
            EXPECT_TRUE(engine.untilPrefix(c.expected, c.withinMs).has_value());
            EXPECT_LT(msSince(start), c.withinMs);
        } else {
            EXPECT_EQ(engine.exitCode(c.withinMs), 0);
        }
    }
}

// A search stopped before its first root move was searched still answers
// with a legal move of the position, never with "0000".
TEST(Clocks, AnEarlyStopStillAnswersWithAMove) {
    ProtocolEngine engine;
    startProtocol(engine, true);
    engine.send(std::string("position fen ") + QueensFen);
    engine.send("go infinite");
    engine.send("stop");
    expectBestMove(engine, 3000);
}

// ------------------------------------------------------ numbers held in range

// Option values beyond the printed range, from "setoption" and from zarn.cfg,
// come back in the option list as the end of the range they passed.
TEST(Numbers, OptionValuesAreHeldWithinThePrintedRange) {
    struct Case {
        const char* option;
        const char* configKey;
        const char* value;
        const char* printed;
    };
    const Case cases[] = {
        {"PruningLevel", "PRUNING_LEVEL", "-2147483648",
         "option name PruningLevel type spin default -1000 min -1000 max 100"},
        {"DrawContemptScore", "DRAW_CONTEMPT_SCORE", "2147483647",
         "option name DrawContemptScore type spin default 100 min -100 max 100"},
        {"MaterialImportance", "MATERIAL_IMPORTANCE", "99999999",
         "option name MaterialImportance type spin default 100 min -100 max 100"},
        {"MinEgtbDepth", "MIN_EGTB_DEPTH", "-5", "option name MinEgtbDepth type spin default 2 min 2 max 100"},
        {"Minor_vs_Pawns_Score", "MINOR_VS_PAWNS_SCORE", "99999999999",
         "option name Minor_vs_Pawns_Score type spin default 100 min -100 max 100"},
        {"Rook_vs_Pawns_Score", "ROOK_VS_PAWNS_SCORE", "-99999999999",
         "option name Rook_vs_Pawns_Score type spin default -100 min -100 max 100"},
        {"Rook_vs_Minor_Score", "ROOK_VS_MINOR_SCORE", "2147483647",
         "option name Rook_vs_Minor_Score type spin default 30 min -30 max 30"},
        {"TwoMinors_vs_Rook_Score", "TWO_MINORS_VS_ROOK_SCORE", "-2147483648",
         "option name TwoMinors_vs_Rook_Score type spin default -100 min -100 max 100"},
        {"ThreeMinors_vs_Queen_Score", "THREE_MINORS_VS_QUEEN_SCORE", "99999999",
         "option name ThreeMinors_vs_Queen_Score type spin default 100 min -100 max 100"},
        {"TwoRooks_vs_Queen_Score", "TWO_ROOKS_VS_QUEEN_SCORE", "-99999999",
         "option name TwoRooks_vs_Queen_Score type spin default -60 min -60 max 60"},
    };
    std::string configuration;
    for (const Case& c : cases) configuration += std::string(c.configKey) + " " + c.value + "\n";
    for (bool fromFile : {false, true}) {
        SCOPED_TRACE(fromFile ? "zarn.cfg" : "setoption");
        ProtocolEngine engine(ZARN_ENGINE, "", fromFile ? configuration : "");
        startProtocol(engine, true);
        if (!fromFile)
            for (const Case& c : cases) engine.send(std::string("setoption name ") + c.option + " value " + c.value);
        engine.send("uci");
        ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
        for (const Case& c : cases)
            EXPECT_NE(std::find(engine.seen.begin(), engine.seen.end(), c.printed), engine.seen.end()) << c.printed;
        // The extremes are searched with like any other value.
        engine.send("position startpos");
        engine.send("go depth 3");
        expectBestMove(engine, 10000);
    }
}

// A depth or a clock with more digits than any limit is the largest one,
// never a number wrapped round to a small or negative one.
TEST(Numbers, HugeDepthsAndClocksAreTheLargestOnes) {
    struct Case {
        const char* what;
        bool uci;
        std::vector<const char*> lines;  // the last one starts the search
        const char* stop;
    };
    const Case cases[] = {
        {"go depth", true, {"position startpos", "go depth 99999999999"}, "stop"},
        {"sd", false, {"new", "force", "sd 4294967297", "go"}, "?"},
        {"go clocks", true, {"position startpos", "go wtime 99999999999 btime 99999999999 winc 99999999999"}, "stop"},
        {"level and time", false,
         {"new", "force", "level 99999999999 99999999999 99999999999", "time 99999999999", "otim 99999999999", "go"},
         "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProtocolEngine engine;
        startProtocol(engine, c.uci);
        for (const char* line : c.lines) engine.send(line);
        EXPECT_FALSE(answer(engine, c.uci, 1000).has_value());  // still thinking
        engine.send(c.stop);
        EXPECT_TRUE(answer(engine, c.uci, 3000).has_value());
    }
}

}  // namespace
