// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "eval/evaluate.h"
#include "search/quiesce.h"
#include "search/parallel.h"
#include "search/root.h"
#include "search_setup.h"
#include "shell/options.h"
#include "tests/platform/captured_output.h"

namespace {

class SearchTest : public ::testing::Test {
protected:
    void SetUp() override { prepareSearchTests(); }
};

constexpr const char* QuietMiddlegame = "r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1";
constexpr const char* BlackMated = "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1";
constexpr const char* BlackInCheckCanEscape = "R5k1/5pp1/8/8/8/8/8/6K1 b - - 0 1";
constexpr const char* BlackStalemated = "k7/8/1Q6/8/8/8/8/K7 b - - 0 1";

enum class Node { PV, ZW, Check, Quiesce, Evasions };

int searchNode(Node node, SearchThread& th, int alpha, int beta, int depth) {
    switch (node) {
        case Node::PV: return searchPV(th, alpha, beta, depth, 0);
        case Node::ZW: return searchZW(th, alpha, beta, depth, NodeFlags);
        case Node::Check: return searchCheck(th, alpha, beta, depth, NodeFlags);
        case Node::Quiesce: return quiesce(th, alpha, beta, 0);
        case Node::Evasions: return quiesceEvasions(th, alpha, beta, 0);
    }
    return 0;
}

// A side not in check cannot be mated before ply + 2, a side in check can be
// mated right here, and nobody mates before the next ply: each node kind
// answers from those bounds alone when the window lies beyond them.
TEST_F(SearchTest, MateDistanceBoundsAnswerAtOnce) {
    struct Case { Node node; const char* fen; int ply; int alpha; int beta; int expected; };
    const Case cases[] = {
        {Node::ZW, QuietMiddlegame, 10, -29990, -29989, -29988},
        {Node::ZW, QuietMiddlegame, 3, 29996, 29997, 29996},
        {Node::Check, BlackInCheckCanEscape, 10, -29991, -29990, -29990},
        {Node::Check, BlackInCheckCanEscape, 4, 29995, 29996, 29995},
        {Node::PV, QuietMiddlegame, 10, -30000, -29989, -29988},
        {Node::PV, QuietMiddlegame, 7, 29992, 30000, 29992},
        {Node::Quiesce, QuietMiddlegame, 0, -30000, -29999, -29998},
        {Node::Quiesce, QuietMiddlegame, 5, 29994, 30000, 29994},
        {Node::Evasions, BlackInCheckCanEscape, 6, -30000, -29995, -29994},
        {Node::Evasions, BlackInCheckCanEscape, 2, 29997, 30000, 29997},
    };
    for (const Case& c : cases) {
        auto th = threadFromFen(c.fen);
        th->ply = c.ply;
        EXPECT_EQ(searchNode(c.node, *th, c.alpha, c.beta, 8), c.expected)
            << "node " << int(c.node) << " ply " << c.ply << " alpha " << c.alpha;
        EXPECT_EQ(th->ply, c.ply);
    }
}

// On the hundredth reversible ply the game is drawn, unless the side to move
// is mated right then: the nodes that can see a mate score it as one.
TEST_F(SearchTest, FiftyMoveRuleAndMateOnTheHundredthPly) {
    testOptions().drawContempt = 25;  // black to move: a draw scores +25 at PV nodes
    prepareSearchContext(testContext(), testOptions(), White);
    struct Case { Node node; const char* fen; int fifty; int expected; };
    const Case cases[] = {
        {Node::PV, BlackMated, 100, -MateScore},
        {Node::PV, BlackMated, 101, 25},
        {Node::PV, BlackInCheckCanEscape, 100, 25},
        {Node::PV, QuietMiddlegame, 100, -25},
        {Node::Check, BlackMated, 100, -MateScore},
        {Node::Check, BlackMated, 101, 0},
        {Node::Check, BlackInCheckCanEscape, 100, 0},
        {Node::ZW, QuietMiddlegame, 100, 0},
        {Node::Quiesce, QuietMiddlegame, 100, 0},
        {Node::Evasions, BlackMated, 100, -MateScore},
        {Node::Evasions, BlackMated, 101, 0},
        {Node::Evasions, BlackInCheckCanEscape, 100, 0},
    };
    for (const Case& c : cases) {
        auto th = threadFromFen(c.fen);
        th->pos.fifty = c.fifty;
        th->pos.historyPly = c.fifty;  // the reversible plies lie in the record's history
        th->pos.checkers[c.fifty] = th->pos.checkers[0];  // with the check state of the position
        EXPECT_EQ(searchNode(c.node, *th, -MateScore, MateScore, 8), c.expected)
            << "node " << int(c.node) << " fen " << c.fen << " fifty " << c.fifty;
    }
}

TEST_F(SearchTest, RepetitionScoresContemptAtPvNodesAndZeroElsewhere) {
    testOptions().drawContempt = 25;
    prepareSearchContext(testContext(), testOptions(), White);
    struct Case { std::initializer_list<const char*> moves; int pvScore; };
    const Case cases[] = {
        {{"g1f3", "g8f6", "f3g1", "f6g8"}, -25},         // white to move again
        {{"g1f3", "g8f6", "f3g1", "f6g8", "g1f3"}, 25},  // black to move again
        {{"e2e4", "e7e5", "g1f3", "g8f6", "f3g1", "f6g8"}, -25},
    };
    for (const Case& c : cases) {
        auto th = threadFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
        ASSERT_TRUE(playMoves(*th, c.moves));
        EXPECT_TRUE(isRepetition(th->pos));
        EXPECT_EQ(searchPV(*th, -100, 100, 12, 0), c.pvScore);
        EXPECT_EQ(searchZW(*th, 49, 50, 12, NodeFlags), 0);
        EXPECT_EQ(searchZW(*th, -50, -49, 12, NodeFlags), 0);
        EXPECT_EQ(quiesce(*th, -100, 100, 0), 0);
    }
}

TEST_F(SearchTest, RepetitionLooksOnlyAtReversiblePlies) {
    // Three reversible plies cannot close a cycle.
    auto th = threadFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(playMoves(*th, {"g1f3", "g8f6", "f3g1"}));
    EXPECT_FALSE(isRepetition(th->pos));
    // The position after e7e6 comes back four reversible plies later; the
    // pawn move e2e3 then starts the count again.
    auto other = threadFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    ASSERT_TRUE(playMoves(*other, {"g1f3", "g8f6", "f3g1", "e7e6", "g1f3", "f8e7", "f3g1", "e7f8"}));
    EXPECT_TRUE(isRepetition(other->pos));
    ASSERT_TRUE(playMoves(*other, {"e2e3"}));
    EXPECT_FALSE(isRepetition(other->pos));
}

TEST_F(SearchTest, NullMoveNeedsARookQueenOrTwoMinors) {
    struct Case { const char* fen; bool allowed; };
    const Case cases[] = {
        {"4k3/pppp4/8/8/8/8/PPPP4/4K3 w - - 0 1", false},  // king and pawns
        {"4k3/8/8/8/8/8/PPPP4/2N1K3 w - - 0 1", false},    // one knight
        {"4k3/8/8/8/8/8/PPPP4/2B1K3 w - - 0 1", false},    // one bishop
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1BB1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", true},
        {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1", true},
        {"1r2k3/8/8/8/8/8/PPPP4/4K3 w - - 0 1", false},    // only the opponent has a rook
        {"1r2k3/8/8/8/8/8/PPPP4/4K3 b - - 0 1", true},
    };
    for (const Case& c : cases) {
        auto th = threadFromFen(c.fen);
        EXPECT_EQ(hasNullMoveMaterial(th->pos), c.allowed) << c.fen;
    }
}

TEST_F(SearchTest, RazoringMarginsFollowPruningLevel) {
    struct Case { int level; int margins[8]; };
    const Case cases[] = {
        {0, {45, 45, 95, 145, 195, 245, 15000, 15000}},
        {-1000, {1045, 1045, 1095, 1145, 1195, 1245, 16000, 16000}},
        {100, {0, 0, 0, 45, 95, 145, 14900, 14900}},
        {50, {0, 0, 45, 95, 145, 195, 14950, 14950}},
    };
    for (const Case& c : cases) {
        SearchContext context;
        testOptions().pruningLevel = c.level;
        prepareSearchContext(context, testOptions(), White);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(context.razorMargin[i], c.margins[i]) << "level " << c.level << " plies " << i;
    }
}

TEST_F(SearchTest, ContextTakesPruningTypeAndTablebaseDepthFromTheOptionsGiven) {
    struct Case { int pruningType; int minEgtbDepth; bool smart; int probeDepth; };
    const Case cases[] = {{1, 3, true, 3 * OnePly}, {0, 3, false, 3 * OnePly}, {1, 2, true, 2 * OnePly},
                          {0, 100, false, 100 * OnePly}};
    for (const Case& c : cases) {
        SearchOptions given = testOptions();
        given.pruningType = c.pruningType;
        given.minEgtbDepth = c.minEgtbDepth;
        SearchContext context;
        prepareSearchContext(context, given, White);
        EXPECT_EQ(context.smartPruning, c.smart) << c.pruningType;
        EXPECT_EQ(context.tbProbeDepth, c.probeDepth) << c.minEgtbDepth;
    }
}

// The node searches prune by the rule set of their context: a change of the
// options reaches them only through the next prepared context.
TEST_F(SearchTest, NodeSearchesFollowTheContextNotTheOptions) {
    auto nodesAtDepth = [] {
        ttClearAll();
        resetHistory();
        auto th = threadFromFen(QuietMiddlegame);
        clearKillers(*th);
        th->nodes = 0;
        searchZW(*th, -1, 0, 7 * OnePly, NodeFlags);
        return int(th->nodes);
    };
    const int smart = nodesAtDepth();
    testOptions().pruningType = 0;
    EXPECT_EQ(nodesAtDepth(), smart);
    prepareSearchContext(testContext(), testOptions(), White);
    EXPECT_NE(nodesAtDepth(), smart);
}

// The child of a null move takes the score its parent left in the record,
// each null move of a line in a slot of its own.
TEST_F(SearchTest, NullMoveChildTakesTheScoreLeftForIt) {
    auto th = threadFromFen(QuietMiddlegame);
    const int own = evaluate(th->pos);
    makeSearchNullMove(*th, 1234);
    EXPECT_EQ(evaluate(*th), 1234);
    makeSearchNullMove(*th, -77);
    EXPECT_EQ(evaluate(*th), -77);
    unmakeSearchMove(*th);
    EXPECT_EQ(evaluate(*th), 1234);
    unmakeSearchMove(*th);
    EXPECT_EQ(evaluate(*th), own);
    EXPECT_EQ(th->ply, 0);
    EXPECT_EQ(th->pos.undo[0].materialKey, th->pos.materialKey);  // the board keeps no score
}

// A new MaterialImportance reaches the next evaluation of the same position
// on the same record, even within the node its last result was kept for.
TEST_F(SearchTest, MaterialOptionReachesTheNextEvaluation) {
    SearchThread& th = *rootSearchThread();
    ASSERT_TRUE(setPositionFromFenOn(th.pos, "4k3/8/8/8/8/8/PPP5/4K3 w - - 0 1"));  // three pawns up
    th.eval = EvalState{};
    th.nodes = 5;
    const int before = evaluate(th);
    char rest[] = "";
    setOption("materialimportance", "100", rest, 31);
    const int after = evaluate(th);
    EXPECT_EQ(after, evaluate(th.pos, th.eval));  // what a fresh evaluation gives
    EXPECT_GT(after, before);
    setOption("materialimportance", "0", rest, 31);
    EXPECT_EQ(evaluate(th), before);
}

TEST_F(SearchTest, DrawScoreFavoursTheOpponentOfTheSearchingSide) {
    SearchContext context;
    testOptions().drawContempt = 40;
    prepareSearchContext(context, testOptions(), Black);
    EXPECT_EQ(context.drawScore[Black], -40);
    EXPECT_EQ(context.drawScore[White], 40);
}

TEST_F(SearchTest, NodesWithoutLegalMoves) {
    testOptions().drawContempt = 25;
    prepareSearchContext(testContext(), testOptions(), White);
    auto stalemate = threadFromFen(BlackStalemated);
    // Beyond the razoring depth a zero-window node reaches its move loop.
    EXPECT_EQ(searchZW(*stalemate, -1, 0, 24, 0), 0);
    EXPECT_EQ(searchPV(*stalemate, -100, 100, 8, 0), 25);
    auto mated = threadFromFen(BlackMated);
    EXPECT_EQ(searchCheck(*mated, -MateScore, -MateScore + 1, 8, NodeFlags), -MateScore);
    EXPECT_EQ(searchPV(*mated, -MateScore, MateScore, 8, 0), -MateScore);
    EXPECT_EQ(quiesceEvasions(*mated, -MateScore, MateScore, 0), -MateScore);
    mated->ply = 3;
    EXPECT_EQ(quiesceEvasions(*mated, -MateScore, MateScore, 0), 3 - MateScore);
}

TEST_F(SearchTest, StandPatFailsSoftWithTheStaticScore) {
    auto th = threadFromFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    const int e = evaluate(th->pos);
    ASSERT_GT(e, 100);
    EXPECT_EQ(quiesce(*th, -200, 0, 0), e);
}

TEST_F(SearchTest, QuiescenceStopsAtTheDeepestPly) {
    auto th = threadFromFen(QuietMiddlegame);
    th->ply = MaxSearchPly;
    th->selDepth = 0;
    EXPECT_EQ(quiesce(*th, -100, 100, 0), 0);
    EXPECT_EQ(th->selDepth, 4 * MaxSearchPly);
    auto checked = threadFromFen(BlackInCheckCanEscape);
    checked->ply = MaxSearchPly;
    checked->selDepth = 0;
    EXPECT_EQ(quiesceEvasions(*checked, -100, 100, 0), 0);
    EXPECT_EQ(checked->selDepth, 4 * MaxSearchPly);
}

TEST_F(SearchTest, QuiescenceWinsAHangingPiece) {
    // Black's queen on d5 hangs to the knight; stand pat alone would miss it.
    auto th = threadFromFen("4k3/8/8/3q4/8/2N5/8/4K3 w - - 0 1");
    const int e = evaluate(th->pos);
    const int v = quiesce(*th, -MateScore, MateScore, 0);
    EXPECT_GT(v, e + 500);
}

// The check generators write no scores, so the quiescence search tries the
// checks in the order of the scores their slots already hold. White has no
// capture; its quiet checks come knights first (Nf7+, Ng6+), then Ra8 mate.
TEST_F(SearchTest, QuiescenceChecksFollowTheScoresLeftInTheirSlots) {
    const char* fen = "7k/6pp/8/4N3/8/8/8/R5K1 w - - 0 1";
    auto nodesWithSlotScores = [&](U32 mateSlotScore, int* score) {
        auto th = threadFromFen(fen);
        for (int i = 0; i < 8; ++i) th->list.entry[i].score = 0;
        th->list.entry[2].score = mateSlotScore;
        *score = quiesce(*th, 0, 5000, 0);
        return int(th->nodes);
    };
    int inGenerationOrder = 0, mateFirst = 0;
    const int nodesInGenerationOrder = nodesWithSlotScores(0, &inGenerationOrder);
    const int nodesMateFirst = nodesWithSlotScores(100, &mateFirst);
    EXPECT_EQ(inGenerationOrder, MateScore - 1);
    EXPECT_EQ(mateFirst, MateScore - 1);
    EXPECT_EQ(nodesMateFirst, 2);  // the root and the mated child
    EXPECT_GT(nodesInGenerationOrder, nodesMateFirst);
}

TEST_F(SearchTest, StoppedSearchReturnsZeroAndUnwinds) {
    auto th = threadFromFen(QuietMiddlegame);
    const U64 key = th->pos.key;
    th->stopFlag.store(1);
    EXPECT_EQ(searchPV(*th, -MateScore, MateScore, 16, 0), 0);
    EXPECT_EQ(searchZW(*th, 0, 1, 16, NodeFlags), 0);
    EXPECT_EQ(quiesce(*th, -MateScore, MateScore, 0), 0);
    EXPECT_EQ(th->ply, 0);
    EXPECT_EQ(th->pos.key, key);
}

// Every line the search reports can be played move by move.
TEST_F(SearchTest, PrincipalVariationsHoldOnlyLegalMoves) {
    const char* fens[] = {
        QuietMiddlegame,
        "r2qrb1k/1p1b2p1/p2ppn1p/8/3NP3/1BN5/PPP3QP/1K3RR1 w - - 0 1",
        "5r1k/pb2r1bp/1p2B1p1/n7/4qNQ1/4B3/P4PPP/2RR2K1 w - - 0 1",
        "r5k1/p4n1p/6p1/3Pp3/2p1P3/1r6/2B3PP/R4R1K b - - 0 1",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    };
    for (const char* fen : fens) {
        for (int depth = 8; depth <= 16; depth += 4) {
            auto th = threadFromFen(fen);
            ttClearAll();
            searchPV(*th, -MateScore, MateScore, depth, evaluate(th->pos));
            EXPECT_GT(th->pvLength[0], 0) << fen << " depth " << depth;
            EXPECT_TRUE(lineIsLegal(th->pos, th->pv[0], th->pvLength[0])) << fen << " depth " << depth;
        }
        setPositionFromFenOn(testPosition(), fen);
        setFixedDepth(3);
        const SearchResult result = searchGame();
        EXPECT_GT(lineLength(result), 0) << fen;
        EXPECT_TRUE(lineIsLegal(testPosition(), result.line, lineLength(result))) << fen;
    }
}

// `moves`: the root moves to search, in coordinates, or all.
SearchResult searchFromScratch(const char* fen, int depth, std::initializer_list<const char*> moves = {},
                               bool ponder = false) {
    ttClearAll();
    testMemory() = SearchMemory{};
    setPositionFromFenOn(testPosition(), fen);
    setFixedDepth(depth);
    Move list[8] = {};
    int n = 0;
    for (const char* text : moves) list[n++] = findMove(testPosition(), text);
    return searchGame(ponder, n > 0 ? list : nullptr);
}

// One thread, the same position and depth: the same move, score and node
// count (the fingerprint of search and evaluation).
TEST_F(SearchTest, FixedDepthSearchIsDeterministic) {
    const char* fens[] = {QuietMiddlegame, "r5k1/p4n1p/6p1/3Pp3/2p1P3/1r6/2B3PP/R4R1K b - - 0 1"};
    for (const char* fen : fens) {
        SearchResult first = searchFromScratch(fen, 5);
        // Something else in between, so that tables and lists hold other data.
        searchFromScratch("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4);
        SearchResult second = searchFromScratch(fen, 5);
        EXPECT_EQ(first.bestMove, second.bestMove) << fen;
        EXPECT_EQ(first.score, second.score) << fen;
        EXPECT_EQ(first.nodes, second.nodes) << fen;
        EXPECT_GT(first.nodes, 1000u) << fen;
    }
}

TEST_F(SearchTest, SearchMovesRestrictTheRoot) {
    SearchResult r = searchFromScratch(QuietMiddlegame, 2, {"h2h3"});
    EXPECT_EQ(std::string(moveToCoord(r.bestMove)), "h2h3");
    EXPECT_EQ(r.rootMoves, 1);
    r = searchFromScratch(QuietMiddlegame, 2, {"g2g3", "b2b4", "a3a4"});
    std::string best = moveToCoord(r.bestMove);
    EXPECT_TRUE(best == "g2g3" || best == "b2b4" || best == "a3a4") << best;
    EXPECT_EQ(r.rootMoves, 3);
}

TEST_F(SearchTest, RootWithoutMovesEndsAtOnce) {
    SearchResult mated = searchFromScratch(BlackMated, 5);
    EXPECT_EQ(mated.score, -MateScore);
    EXPECT_EQ(mated.bestMove, 0u);
    EXPECT_EQ(lineLength(mated), 0);
    SearchResult stalemate = searchFromScratch(BlackStalemated, 5);
    EXPECT_EQ(stalemate.score, 0);
    EXPECT_EQ(stalemate.depth, displayedDepth(OnePly));  // the first iteration ended the search
}

TEST_F(SearchTest, DepthLimitEndsAfterTheDisplayedDepth) {
    reportInUci(false);
    CapturedOutput output;
    const SearchResult result = searchFromScratch(QuietMiddlegame, 2);
    std::string out = output.take();
    EXPECT_NE(out.find("info depth 1 seldepth 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("info depth 2 seldepth 2\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("info depth 3"), std::string::npos) << out;
    EXPECT_EQ(result.depth, 3);  // the loop stopped before the third iteration
}

// The thinking lines show the depths of the iteration-start lines, both
// those printed when an iteration ends (depths 1 and 2) and those printed as
// the root search finds them (from depth 3); none goes beyond the limit.
TEST_F(SearchTest, ThinkingLinesShowTheDisplayedDepths) {
    reportInUci(true);
    CapturedOutput output;
    searchFromScratch(QuietMiddlegame, 3);
    std::string out = output.take();
    for (const char* depth : {"1", "2", "3"}) {
        const std::string shown = std::string(" depth ") + depth + " seldepth ";
        EXPECT_NE(out.find("info" + shown + depth + "\n"), std::string::npos) << out;
        EXPECT_TRUE(std::regex_search(out, std::regex("info score cp -?[0-9]+" + shown))) << depth << out;
    }
    EXPECT_EQ(out.find(" depth 4 "), std::string::npos) << out;
}

TEST_F(SearchTest, MultiPvWithFewerMovesThanLines) {
    testOptions().multiPv = 3;
    reportInUci(true);
    // Two legal moves: Kxa2 and Kb1.
    const char* fen = "7k/8/8/8/8/8/r7/K7 w - - 0 1";
    CapturedOutput output;
    const SearchResult result = searchFromScratch(fen, 3);
    std::string out = output.take();
    EXPECT_NE(out.find("info multipv 1 "), std::string::npos) << out;
    EXPECT_NE(out.find("info multipv 2 "), std::string::npos) << out;
    EXPECT_EQ(out.find("info multipv 3 "), std::string::npos) << out;
    const MultiPvLine* lines = result.multiPv;
    EXPECT_EQ(lines[2].depth, -1);
    EXPECT_GE(lines[0].score, lines[1].score);
    EXPECT_NE(lines[0].moves[0], lines[1].moves[0]);
}

// The events a test's poll hands the search, one per poll, then Read.
struct ScriptedPoll {
    SearchEvent events[4] = {};
    int count = 0;
    int polls = 0;
    static SearchEvent next(void* owner) {
        ScriptedPoll& p = *static_cast<ScriptedPoll*>(owner);
        const int i = p.polls++;
        return i < p.count ? p.events[i] : SearchEvent::Read;
    }
    void install() {
        testControl().poll = next;
        testControl().owner = this;
    }
};

// An event that asks for a ponder hit turns the ponder search into the real
// one; an abort while pondering leaves no move to play and the score from
// before the ponder move.
TEST_F(SearchTest, PonderHitAndPonderAbort) {
    ScriptedPoll hitPoll;
    hitPoll.events[0] = SearchEvent::PonderHit;
    hitPoll.count = 1;
    hitPoll.install();
    SearchResult hit = searchFromScratch(QuietMiddlegame, 3, {}, true);
    EXPECT_FALSE(hit.pondering);
    EXPECT_EQ(hit.stop, SearchStop::Finished);
    EXPECT_GT(lineLength(hit), 0);
    EXPECT_NE(hit.bestMove, 0u);

    ScriptedPoll abortPoll;
    abortPoll.events[0] = SearchEvent::Abort;
    abortPoll.count = 1;
    abortPoll.install();
    ttClearAll();
    setPositionFromFenOn(testPosition(), QuietMiddlegame);
    setFixedDepth(3);
    const int scoreBefore = 37;
    testMemory().lastScore = scoreBefore;
    const SearchResult aborted = searchGame(true);
    EXPECT_EQ(aborted.stop, SearchStop::Aborted);
    EXPECT_TRUE(aborted.pondering);
    EXPECT_EQ(aborted.bestMove, 0u);
    EXPECT_EQ(testMemory().lastScore, scoreBefore);
    EXPECT_EQ(aborted.score, scoreBefore);
}

// A stop while the third iteration or a later one runs keeps the best line
// of the last completed iteration.
TEST_F(SearchTest, MoveNowKeepsTheLastCompletedLine) {
    ScriptedPoll poll;
    poll.events[2] = SearchEvent::MoveNow;
    poll.events[0] = poll.events[1] = SearchEvent::Read;
    poll.count = 3;
    poll.install();
    ttClearAll();
    setPositionFromFenOn(testPosition(), QuietMiddlegame);
    setFixedDepth(10);
    const SearchResult result = searchGame();
    EXPECT_EQ(result.stop, SearchStop::MoveNow);
    EXPECT_GT(lineLength(result), 0);
    EXPECT_TRUE(lineIsLegal(testPosition(), result.line, lineLength(result)));
    EXPECT_LT(result.depth, 10);
}

// Fixed time per move: the poll's hard limit ends the search with the line
// of the last completed (or partly searched) iteration.
TEST_F(SearchTest, FixedTimeEndsByTheHardLimit) {
    ttClearAll();
    setPositionFromFenOn(testPosition(), QuietMiddlegame);
    testClocks() = TimeControl{0, 0, 0, {20, 20}, 20, 60, 0};
    const SearchResult result = searchGame();
    EXPECT_EQ(result.stop, SearchStop::MoveNow);
    EXPECT_LT(result.depth, 60);
    EXPECT_GT(result.depth, 1);
    EXPECT_EQ(testPosition().historyPly, 0);
    EXPECT_TRUE(lineIsLegal(testPosition(), result.line, lineLength(result)));
    EXPECT_GT(lineLength(result), 0);
}

}  // namespace
