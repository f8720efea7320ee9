// SPDX-License-Identifier: GPL-3.0-or-later
// The search as a call: everything it needs comes with its limits, its
// output goes to the reporter its caller chose, and nothing it leaves behind
// steers the next call.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/legal.h"
#include "search/root.h"
#include "search_setup.h"
#include "tests/platform/captured_output.h"

namespace {

// A caller of its own: position, clocks, options, memory and reporter.
struct Caller {
    std::unique_ptr<Position> pos = std::make_unique<Position>();
    TimeControl clocks{0, 0, 0, {0, 0}, 0, 0, 0};
    SearchOptions options;
    SearchMemory memory;
    SearchControl control;
    std::vector<LineReport> lines;
    int multiPvLines = 0;  // most lines of a MultiPV report

    Caller(const char* fen, int depth) {
        setPositionFromFenOn(*pos, fen);
        clocks.maxDepth = depth;
        control.reporter.owner = this;
        control.reporter.bestLine = [](void* owner, const LineReport& line) {
            static_cast<Caller*>(owner)->lines.push_back(line);
        };
        control.reporter.multiPv = [](void* owner, const MultiPvLine*, int count) {
            int& most = static_cast<Caller*>(owner)->multiPvLines;
            if (count > most) most = count;
        };
    }
    SearchResult search() {
        SearchLimits limits;
        limits.clocks = &clocks;
        limits.thinkStartMs = gameClockMs();
        limits.options = options;
        limits.control = &control;
        lines.clear();
        multiPvLines = 0;
        return ::search(*pos, limits, memory);
    }
};

constexpr const char* Middlegame = "r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1";
constexpr const char* Stalemated = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
// After 7... Qe7 of Morphy's Opera game: lines found early at shallow
// depths score above every line of the later iterations.
constexpr const char* Opera = "rn2kb1r/ppp1qppp/5n2/4p3/2B1P3/1Q6/PPP2PPP/RNB1K2R w KQkq - 2 8";

TEST(SearchCall, TwoCallersWithTheirOwnOptionsInOneProcess) {
    prepareSearchTests();
    CapturedOutput output;

    // Three lines searched with a full window, and contempt.
    Caller wide(Middlegame, 4);
    wide.options.multiPv = 3;
    wide.options.drawContempt = 25;
    // One line, the engine's defaults.
    Caller narrow(Middlegame, 4);

    ttClearAll();
    const SearchResult first = wide.search();
    ttClearAll();
    const SearchResult single = narrow.search();
    ttClearAll();
    const SearchResult again = wide.search();

    EXPECT_EQ(first.stop, SearchStop::Finished);
    for (int k = 0; k < 3; ++k) EXPECT_GE(first.multiPv[k].depth, 0) << "line " << k;
    EXPECT_EQ(single.multiPv[0].depth, -1);  // no MultiPV records with one line
    EXPECT_NE(first.nodes, single.nodes);
    // Nothing the narrow search left behind changed the wide one.
    EXPECT_EQ(again.nodes, first.nodes);
    EXPECT_EQ(again.bestMove, first.bestMove);
    EXPECT_EQ(again.score, first.score);

    // Each caller heard its own lines, and the console heard nothing.
    EXPECT_EQ(wide.multiPvLines, 3);
    EXPECT_TRUE(wide.lines.empty());
    EXPECT_FALSE(narrow.lines.empty());
    EXPECT_EQ(narrow.multiPvLines, 0);
    for (const LineReport& line : narrow.lines)
        EXPECT_TRUE(lineIsLegal(*narrow.pos, line.moves, line.length));
    EXPECT_EQ(output.take(), "");
}

// Each iteration finds its own MultiPV lines: a line of an earlier, shallower
// iteration sets no bound that keeps the moves of a later one out.
TEST(SearchCall, MultiPvLinesComeFromTheLastIteration) {
    prepareSearchTests();
    Caller c(Opera, 8);
    c.options.multiPv = 3;
    ttClearAll();
    const SearchResult r = c.search();
    ASSERT_EQ(r.stop, SearchStop::Finished);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(r.multiPv[k].depth, r.multiPv[0].depth) << "line " << k;
        if (k > 0) EXPECT_LE(r.multiPv[k].score, r.multiPv[k - 1].score) << "line " << k;
    }
}

// A scored root move gets its own score beside the best move's, from the
// same iteration: the best move scored is scored as the best.
TEST(SearchCall, AScoredMoveComesWithTheBestMovesScore) {
    prepareSearchTests();
    Caller plain(Middlegame, 6);
    ttClearAll();
    const SearchResult best = plain.search();
    ASSERT_NE(best.bestMove, 0);

    struct Scored {
        Move move;
        bool isBest;
    } const cases[] = {{best.bestMove, true},
                       // Qxh7+, a queen for a pawn
                       {findLegalMove(*plain.pos, makeMoveWord(makeSquare(2, 1), makeSquare(7, 6))), false}};
    for (const Scored& m : cases) {
        Caller c(Middlegame, 6);
        ttClearAll();
        ASSERT_NE(m.move, 0);
        SearchLimits limits;
        limits.clocks = &c.clocks;
        limits.thinkStartMs = gameClockMs();
        limits.scoredMove = m.move;
        const SearchResult r = ::search(*c.pos, limits, c.memory);
        ASSERT_TRUE(r.scored.found);
        EXPECT_EQ(r.scored.depth, 6);
        EXPECT_LE(r.scored.score, r.scored.bestScore);
        EXPECT_EQ(r.scored.bestLine[0] & MoveIdentity, r.bestMove & MoveIdentity);
        if (m.isBest) {
            EXPECT_EQ(r.scored.score, r.scored.bestScore);
        } else {
            EXPECT_LT(r.scored.score, r.scored.bestScore - 500) << "the queen is lost";
        }
    }
}

// The draw score is the caller's contempt: a stalemated root scores minus
// the contempt for the side searched for, whatever an earlier call used.
TEST(SearchCall, ContemptComesWithTheLimits) {
    prepareSearchTests();
    const int contempts[] = {30, 0, -15};
    for (int contempt : contempts) {
        Caller c(Stalemated, 3);
        c.options.drawContempt = contempt;
        const SearchResult r = c.search();
        EXPECT_EQ(r.bestMove, 0u) << contempt;
        EXPECT_EQ(r.score, -contempt) << contempt;
    }
}

}  // namespace
