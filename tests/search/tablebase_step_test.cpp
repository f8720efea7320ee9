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
    struct Case { const char* node; const char* fen; int (*search)(Position&); };
    const Case cases[] = {
        {"PV", KpkDraw, [](Position& p) { return searchPV(p, -MateScore, MateScore, Depth, 0); }},
        {"zero window above", KpkDraw, [](Position& p) { return searchZW(p, 0, 1, Depth, NodeFlags); }},
        {"zero window below", KpkDraw, [](Position& p) { return searchZW(p, -1, 0, Depth, NodeFlags); }},
        {"in check", KnightChecks, [](Position& p) { return searchCheck(p, -1, 0, Depth, NodeFlags); }},
        {"quiescence", KpkDraw, [](Position& p) { return quiesce(p, -1, 0, QuiesceDepthPV); }},
        {"evasions", KnightChecks, [](Position& p) { return quiesceEvasions(p, -1, 0, QuiesceDepthPV); }},
    };
    for (const Case& c : cases) {
        auto pos = positionFromFen(c.fen);
        pos->nodes = 0;
        EXPECT_EQ(c.search(*pos), 0) << c.node;
        EXPECT_EQ(pos->nodes, 1) << c.node;
    }
}

// The draw is the recognizer's: the evaluation alone sees white ahead, and
// the won twin of the position is searched as usual.
TEST_F(TablebaseStepTest, OnlyTheRecognisedPositionIsCut) {
    auto drawn = positionFromFen(KpkDraw);
    EXPECT_GT(evaluate(*drawn), 0);
    auto won = positionFromFen(KpkWin);
    won->nodes = 0;
    EXPECT_LT(searchZW(*won, -1, 0, Depth, NodeFlags), 0);
    EXPECT_GT(won->nodes, 1);
}

// A PV node scores the draw as the side to move's contempt score.
TEST_F(TablebaseStepTest, PvNodeAnswersWithTheDrawScore) {
    prepareSearchTables(0, White, 20);
    auto pos = positionFromFen(KpkDraw);
    EXPECT_EQ(searchPV(*pos, -MateScore, MateScore, Depth, 0), drawScore[White]);
    EXPECT_EQ(drawScore[White], -20);
    prepareSearchTables(0, White, 0);
}

}  // namespace
