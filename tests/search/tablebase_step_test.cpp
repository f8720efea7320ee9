// SPDX-License-Identifier: GPL-3.0-or-later
// Recognised draws settle a node at once: no evaluation, no move searched,
// one node counted; a PV node answers with its draw score.
#include "search/tablebase_step.h"

#include "eval/evaluate.h"
#include "search/quiesce.h"
#include "search_setup.h"

namespace {

class TablebaseStepTest : public ::testing::Test {
protected:
    void SetUp() override { prepareSearchTests(); }
};

// KPK with white to move (Ke4, Pe3 against Ke6): drawn, though a pawn up.
constexpr const char* KpkDraw = "8/8/4k3/8/4K3/4P3/8/8 w - - 0 1";
// The same, black to move: white wins.
constexpr const char* KpkWin = "8/8/4k3/8/4K3/4P3/8/8 b - - 0 1";
// White in check from the knight of a king and knight against a king.
constexpr const char* KnightChecks = "4k3/8/8/8/8/8/2n5/4K3 w - - 0 1";

constexpr int Depth = 8 * OnePly;

TEST_F(TablebaseStepTest, RecognisedDrawEndsTheNodeAtOnce) {
    struct Case { const char* node; const char* fen; int (*search)(SearchThread&); };
    const Case cases[] = {
        {"PV", KpkDraw, [](SearchThread& p) { return searchPV(p, -MateScore, MateScore, Depth, 0); }},
        {"zero window above", KpkDraw, [](SearchThread& p) { return searchZW(p, 0, 1, Depth, NodeFlags); }},
        {"zero window below", KpkDraw, [](SearchThread& p) { return searchZW(p, -1, 0, Depth, NodeFlags); }},
        {"in check", KnightChecks, [](SearchThread& p) { return searchCheck(p, -1, 0, Depth, NodeFlags); }},
        {"quiescence", KpkDraw, [](SearchThread& p) { return quiesce(p, -1, 0, QuiesceDepthPV); }},
        {"evasions", KnightChecks, [](SearchThread& p) { return quiesceEvasions(p, -1, 0, QuiesceDepthPV); }},
    };
    for (const Case& c : cases) {
        auto th = threadFromFen(c.fen);
        th->nodes = 0;
        EXPECT_EQ(c.search(*th), 0) << c.node;
        EXPECT_EQ(th->nodes, 1) << c.node;
    }
}

// The draw is the recognizer's: the evaluation alone sees white ahead, and
// the won twin of the position is searched as usual.
TEST_F(TablebaseStepTest, OnlyTheRecognisedPositionIsCut) {
    auto drawn = threadFromFen(KpkDraw);
    EXPECT_GT(evaluate(drawn->pos), 0);
    auto won = threadFromFen(KpkWin);
    won->nodes = 0;
    EXPECT_LT(searchZW(*won, -1, 0, Depth, NodeFlags), 0);
    EXPECT_GT(won->nodes, 1);
}

// A PV node scores the draw as the side to move's contempt score.
TEST_F(TablebaseStepTest, PvNodeAnswersWithTheDrawScore) {
    testOptions().drawContempt = 20;
    prepareSearchContext(testContext(), testOptions(), White);
    auto th = threadFromFen(KpkDraw);
    EXPECT_EQ(searchPV(*th, -MateScore, MateScore, Depth, 0), testContext().drawScore[White]);
    EXPECT_EQ(testContext().drawScore[White], -20);
}

}  // namespace
