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

enum class Node { PV, ZW, Check, Quiesce, Evasions };

int searchNode(Node node, Position& pos, int alpha, int beta) {
    switch (node) {
        case Node::PV: return searchPV(pos, alpha, beta, 8 * OnePly, 0);
        case Node::ZW: return searchZW(pos, alpha, beta, 8 * OnePly, NodeFlags);
        case Node::Check: return searchCheck(pos, alpha, beta, 8 * OnePly, NodeFlags);
        case Node::Quiesce: return quiesce(pos, alpha, beta, QuiesceDepthPV);
        case Node::Evasions: return quiesceEvasions(pos, alpha, beta, QuiesceDepthPV);
    }
    return 0;
}

TEST_F(TablebaseStepTest, RecognisedDrawEndsTheNodeAtOnce) {
    struct Case { Node node; const char* fen; int alpha; int beta; };
    const Case cases[] = {
        {Node::PV, KpkDraw, -MateScore, MateScore},
        {Node::ZW, KpkDraw, 0, 1},
        {Node::ZW, KpkDraw, -1, 0},
        {Node::Check, KnightChecks, -1, 0},
        {Node::Quiesce, KpkDraw, -1, 0},
        {Node::Evasions, KnightChecks, -1, 0},
    };
    for (const Case& c : cases) {
        auto pos = positionFromFen(c.fen);
        pos->nodes = 0;
        EXPECT_EQ(searchNode(c.node, *pos, c.alpha, c.beta), 0) << c.fen;
        EXPECT_EQ(pos->nodes, 1) << c.fen;
    }
}

// The draw is the recognizer's: the evaluation alone sees white ahead, and
// the won twin of the position is searched as usual.
TEST_F(TablebaseStepTest, OnlyTheRecognisedPositionIsCut) {
    auto drawn = positionFromFen(KpkDraw);
    EXPECT_GT(evaluate(*drawn), 0);
    auto won = positionFromFen(KpkWin);
    won->nodes = 0;
    EXPECT_LT(searchZW(*won, -1, 0, 8 * OnePly, NodeFlags), 0);
    EXPECT_GT(won->nodes, 1);
}

// A PV node scores the draw as the side to move's contempt score.
TEST_F(TablebaseStepTest, PvNodeAnswersWithTheDrawScore) {
    prepareSearchTables(0, White, 20);
    auto pos = positionFromFen(KpkDraw);
    EXPECT_EQ(searchPV(*pos, -MateScore, MateScore, 8 * OnePly, 0), drawScore[White]);
    EXPECT_EQ(drawScore[White], -20);
    prepareSearchTables(0, White, 0);
}

}  // namespace
