// The parallel search: the split bookkeeping on its own (a refused split, the
// merge of a helper's result, the stop of a helper's siblings, the limit of
// helper blocks), and whole searches on 1, 2, 4 and 8 threads that must find
// every mate of the mate-in-two collection with legal lines.
#include <chrono>
#include <memory>
#include <set>
#include <thread>

#include "platform/check.h"
#include "eval/material.h"
#include "eval/pawn_table.h"
#include "mate_check.h"
#include "search/parallel.h"
#include "search/root.h"

namespace {

constexpr int AllThreads = MaxSearchThreads;
constexpr int AllBlocks = HelperBlocksPerThread * MaxSearchThreads;

class ParallelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parameterised cases run after every other suite, some of which
        // release the engine's tables.
        if (!transTable || !pawnTables[PawnTableCount - 1] || !materialTable) {
            freeEngineTables();
            ASSERT_TRUE(initEngineTables());
            ttResize(8);
        }
        prepareSearchTests();
        ASSERT_EQ(startSearchThreads(AllThreads), AllThreads);
    }
    void TearDown() override { settings.threads = 1; }

    // The helpers of an `threads`-thread search are awake and spinning idle.
    static void beginSearchWithIdleHelpers(int threads) {
        settings.threads = threads;
        beginParallelSearch(game);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (idleCount.load() < threads - 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
};

// A zero-window node at ten plies that a split would share out.
SplitState zeroWindowNode() {
    return SplitState{.nodeType = SplitZW, .depth = 40, .alpha = -1, .beta = 0, .best = -50,
                      .movesSearched = 1, .lateBase = LateBase};
}

TEST_F(ParallelTest, OneThreadNeverSplits) {
    setPositionFromFen("r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1");
    settings.threads = 1;
    beginParallelSearch(game);
    EXPECT_EQ(idleCount.load(), 0);
    game.split = zeroWindowNode();
    EXPECT_FALSE(split(game));
    endParallelSearch();
}

TEST_F(ParallelTest, ASplitAtAStoppedNodeIsRefused) {
    setPositionFromFen("r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1");
    beginSearchWithIdleHelpers(2);
    ASSERT_EQ(idleCount.load(), 1);
    game.split = zeroWindowNode();
    game.stopFlag.store(1);
    EXPECT_FALSE(split(game));
    for (Position* child : game.children) EXPECT_EQ(child, nullptr);
    endParallelSearch();
    EXPECT_EQ(idleCount.load(), 0);
    game.stopFlag.store(0);
}

// mergeSplitResult on a split node at ply 2 with best 10 and alpha 20.
TEST_F(ParallelTest, AMergeTakesOnlyAnUnstoppedBetterResultButAlwaysTheNodes) {
    struct Case {
        const char* what;
        bool stopped;
        int helperBest;
        int best, alpha;  // the node's afterwards
        bool takesLine;   // move, line and killers
    };
    const Case cases[] = {
        {"stopped helper, partial result ignored", true, 500, 10, 20, false},
        {"worse than the node's best", false, 5, 10, 20, false},
        {"better, not above alpha", false, 15, 15, 20, false},
        {"above alpha", false, 50, 50, 50, true},
    };
    const Move helperMove = 0x1234, nodeMove = 0x0777;
    for (const Case& c : cases) {
        auto parent = positionFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        auto helper = positionFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        parent->ply = helper->ply = 2;
        parent->split = SplitState{.nodeType = SplitPV, .alpha = 20, .beta = 100, .best = 10};
        parent->nodes = 100;
        parent->selDepth = 12;
        parent->pv[2][2] = nodeMove;
        parent->pvLength[2] = 3;
        parent->killers[5][0] = 11;
        helper->split.best = c.helperBest;
        helper->split.bestMove = std::int32_t(helperMove);
        helper->stopFlag.store(c.stopped ? 1 : 0);
        helper->nodes = 1000;
        helper->selDepth = 40;
        helper->pv[2][2] = helperMove;
        helper->pv[2][3] = nodeMove;
        helper->pvLength[2] = 4;
        helper->killers[5][0] = 22;

        mergeSplitResult(*parent, *helper);
        EXPECT_EQ(parent->split.best, c.best) << c.what;
        EXPECT_EQ(parent->split.alpha, c.alpha) << c.what;
        EXPECT_EQ(int(parent->nodes), 1100) << c.what;
        EXPECT_EQ(parent->selDepth, 40) << c.what;
        EXPECT_EQ(Move(parent->split.bestMove), c.takesLine ? helperMove : 0) << c.what;
        EXPECT_EQ(parent->pv[2][2], c.takesLine ? helperMove : nodeMove) << c.what;
        EXPECT_EQ(parent->pvLength[2], c.takesLine ? 4 : 3) << c.what;
        EXPECT_EQ(parent->killers[5][0], c.takesLine ? 22 : 11) << c.what;
    }
}

TEST_F(ParallelTest, AFailHighStopsEverySiblingSubtreeUnlessTheHelperWasStopped) {
    for (const bool failingHelperStopped : {false, true}) {
        std::unique_ptr<Position> node[5];
        for (auto& p : node) {
            p = positionFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
            for (Position*& child : p->children) child = nullptr;
        }
        Position &splitNode = *node[0], &failing = *node[1], &sibling = *node[2], &other = *node[3],
                 &nephew = *node[4];
        splitNode.children[0] = &sibling;
        splitNode.children[1] = &failing;
        splitNode.children[3] = &other;
        other.children[5] = &nephew;  // a split below a sibling
        failing.stopFlag.store(failingHelperStopped ? 1 : 0);

        stopSplitSiblings(splitNode, failing);
        const bool stopsOthers = !failingHelperStopped;
        EXPECT_EQ(searchStopped(sibling), stopsOthers);
        EXPECT_EQ(searchStopped(other), stopsOthers);
        EXPECT_EQ(searchStopped(nephew), stopsOthers);
        EXPECT_EQ(searchStopped(failing), failingHelperStopped);
        EXPECT_FALSE(searchStopped(splitNode));
    }
}

TEST_F(ParallelTest, WithEveryHelperBlockInUseNoSplitIsPossibleUntilOneIsFreed) {
    setPositionFromFen("r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1");
    ASSERT_TRUE(playMoves(game, {"e1c1", "c8d7"}));
    game.ply = 2;
    game.pv[2][2] = 0x0555;
    game.pvLength[2] = 3;
    // An eight-thread search that has just ended: the helpers sleep, the
    // block limit is that of eight threads.
    settings.threads = AllThreads;
    beginParallelSearch(game);
    endParallelSearch();

    std::set<Position*> blocks;
    for (int i = 0; i < AllBlocks; ++i) {
        Position* c = copyForSplit(game, i % AllThreads);
        ASSERT_NE(c, nullptr) << i;
        blocks.insert(c);
    }
    EXPECT_EQ(blocks.size(), std::size_t(AllBlocks));
    Position& copy = **blocks.begin();
    EXPECT_TRUE(positionIsOk(copy));
    EXPECT_EQ(copy.key, game.key);
    EXPECT_EQ(copy.historyPly, game.historyPly);
    EXPECT_EQ(copy.undo[game.historyPly - 1].move, game.undo[game.historyPly - 1].move);
    EXPECT_EQ(copy.pv[2][2], Move(0x0555));
    EXPECT_EQ(copy.parent, &game);
    EXPECT_EQ(int(copy.nodes), 0);

    EXPECT_EQ(copyForSplit(game, 0), nullptr);
    game.split = zeroWindowNode();
    EXPECT_FALSE(split(game));

    releaseSplitBlock(copy);
    EXPECT_EQ(copyForSplit(game, 0), &copy);
    for (Position* c : blocks) releaseSplitBlock(*c);
    while (game.historyPly > 0) unmakeMove(game);
}

TEST_F(ParallelTest, TheSplitNodeCheckFindsAWrongChildLink) {
    setPositionFromFen("r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1");
    settings.threads = AllThreads;
    beginParallelSearch(game);
    endParallelSearch();
    Position* first = copyForSplit(game, 0);
    Position* second = copyForSplit(game, 3);
    ASSERT_TRUE(first && second);
    game.children[0] = first;
    game.children[3] = second;
    game.activeChildren.store(2);
    EXPECT_TRUE(splitNodeIsOk(game));

    struct Fault {
        const char* what;
        void (*make)(Position& node, Position& child);
        void (*undo)(Position& node, Position& child);
    };
    const Fault faults[] = {
        {"child count", [](Position& n, Position&) { n.activeChildren.store(1); },
         [](Position& n, Position&) { n.activeChildren.store(2); }},
        {"parent link", [](Position&, Position& c) { c.parent = nullptr; },
         [](Position& n, Position& c) { c.parent = &n; }},
        {"thread number", [](Position&, Position& c) { c.threadNumber = 2; },
         [](Position&, Position& c) { c.threadNumber = 3; }},
        {"block not in use", [](Position&, Position& c) { c.inUse = 0; },
         [](Position&, Position& c) { c.inUse = 1; }},
    };
    for (const Fault& f : faults) {
        f.make(game, *second);
        EXPECT_FALSE(splitNodeIsOk(game)) << f.what;
        f.undo(game, *second);
        EXPECT_TRUE(splitNodeIsOk(game)) << f.what;
    }
    for (Position*& child : game.children) child = nullptr;
    game.activeChildren.store(0);
    releaseSplitBlock(*first);
    releaseSplitBlock(*second);
}

// Deep enough that nodes of three plies and more split while helpers idle.
constexpr int MateSearchDepth = 5;

class ThreadedMateTest : public ParallelTest, public ::testing::WithParamInterface<int> {};

TEST_P(ThreadedMateTest, EveryMateInTwoIsFoundWithALegalMatingLine) {
    settings.threads = GetParam();
    settings.optionFlags = 0;  // no thinking output
    const std::vector<std::string> fens = mate_check::matePositions();
    ASSERT_GT(fens.size(), 200u);
    // With the invariant checks on (every move recomputed) every eighth
    // position, so that the checks of split nodes still run on threads.
    const std::size_t step = AssertsEnabled ? 8 : 1;
    for (std::size_t i = 0; i < fens.size(); i += step) {
        const std::string& fen = fens[i];
        ttClearAll();
        resetSearchForNewGame();
        setPositionFromFen(fen.c_str());
        setFixedDepth(MateSearchDepth);
        runSearch();
        ASSERT_EQ(idleCount.load(), 0) << fen;
        EXPECT_GE(lastScore, MateScore - 3) << fen;
        ASSERT_GT(game.pvLength[0], 0) << fen;
        game.ply = 0;
        EXPECT_TRUE(lineIsLegal(game, game.pv[0], game.pvLength[0])) << fen;
        const Move best = game.pv[0][0];
        ASSERT_TRUE(makeMove(game, best)) << fen;
        const bool mates = mate_check::defenderLoses(game, 1);
        unmakeMove(game);
        EXPECT_TRUE(mates) << fen << " first move " << moveToCoord(best);
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, ThreadedMateTest, ::testing::Values(1, 2, 4, 8));

}  // namespace
