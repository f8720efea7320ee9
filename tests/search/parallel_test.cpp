// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "search/search.h"

namespace {

// AllBlocks is the total number of helper blocks that copyForSplit can hand out at once; the
// block-limit test takes every one of them.
constexpr int AllThreads = MaxSearchThreads;
constexpr int AllBlocks = HelperBlocksPerThread * MaxSearchThreads;

// SetUp makes sure the engine tables exist and that every search thread has started. TearDown puts
// the thread count back to one for later suites.
class ParallelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Parameterised cases run after every other suite, some of which
        // release the engine's tables.
        if (!transTable.entries || !pawnTables[PawnTableCount - 1] || !materialTable) {
            freeEngineTables();
            ASSERT_TRUE(initEngineTables(settings));
            ttResize(8);
        }
        prepareSearchTests();
        // Fails the test unless every requested thread was started.
        ASSERT_EQ(startSearchThreads(AllThreads), AllThreads);
    }
    void TearDown() override { settings.threads = 1; }

    // The helpers of an `threads`-thread search over `root` are awake and
    // spinning idle.
    static void beginSearchWithIdleHelpers(SearchThread& root, int threads) {
        beginParallelSearch(root, threads, searchSplit);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (idleSearchThreads() < threads - 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
};

constexpr const char* Middlegame = "r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1";

// A zero-window node at ten plies that a split would share out.
SplitState zeroWindowNode() {
    // The window from -1 to 0 makes it a zero-window node, and one move is already searched before
    // the split.
    return SplitState{.nodeType = SplitZW, .depth = 40, .alpha = -1, .beta = 0, .best = -50,
                      .movesSearched = 1, .lateBase = LateBase};
}

// With one thread there is no idle helper, so split() returns false.
TEST_F(ParallelTest, OneThreadNeverSplits) {
    auto root = threadFromFen(Middlegame);
    beginParallelSearch(*root, 1, searchSplit);
    EXPECT_EQ(idleSearchThreads(), 0);
    root->split.state = zeroWindowNode();
    EXPECT_FALSE(split(*root));
    endParallelSearch();
}

// The owner's stop flag is set, so split() refuses even with a helper idle and sets no child link.
// After endParallelSearch no helper counts as idle.
TEST_F(ParallelTest, ASplitAtAStoppedNodeIsRefused) {
    auto root = threadFromFen(Middlegame);
    beginSearchWithIdleHelpers(*root, 2);
    ASSERT_EQ(idleSearchThreads(), 1);
    root->split.state = zeroWindowNode();
    root->stopFlag.store(1);
    EXPECT_FALSE(split(*root));
    for (SearchThread* child : root->split.children) EXPECT_EQ(child, nullptr);
    endParallelSearch();
    EXPECT_EQ(idleSearchThreads(), 0);
}

// mergeSplitResult on a split node at ply 2 with best 10 and alpha 20.
TEST_F(ParallelTest, AMergeTakesOnlyAnUnstoppedBetterResultButAlwaysTheNodes) {
    // The parent node starts with nodes 100, selDepth 12, a three-move line and killer 11. The
    // helper has nodes 1000, selDepth 40, a four-move line and killer 22.
    struct Case {
        const char* what;
        bool stopped;
        int helperBest;
        int best, alpha;  // the node's afterwards
        bool takesLine;   // move, line and killers
    };
    // Worked cases: a stopped helper's 500 is ignored, and 5 loses to best 10. 15 raises best but
    // not alpha 20, so no line is taken. 50 raises both best and alpha and brings over the move,
    // line and killers.
    const Case cases[] = {
        {"stopped helper, partial result ignored", true, 500, 10, 20, false},
        {"worse than the node's best", false, 5, 10, 20, false},
        {"better, not above alpha", false, 15, 15, 20, false},
        {"above alpha", false, 50, 50, 50, true},
    };
    const Move helperMove = 0x1234, nodeMove = 0x0777;
    for (const Case& c : cases) {
        auto parent = threadFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        auto helper = threadFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        parent->ply = helper->ply = 2;
        parent->split.state = SplitState{.nodeType = SplitPV, .alpha = 20, .beta = 100, .best = 10};
        parent->nodes = 100;
        parent->selDepth = 12;
        parent->pv[2][2] = nodeMove;
        parent->pvLength[2] = 3;
        parent->killers[5][0] = 11;
        helper->task.best = c.helperBest;
        helper->task.bestMove = std::int32_t(helperMove);
        helper->stopFlag.store(c.stopped ? 1 : 0);
        helper->nodes = 1000;
        helper->selDepth = 40;
        helper->pv[2][2] = helperMove;
        helper->pv[2][3] = nodeMove;
        helper->pvLength[2] = 4;
        helper->killers[5][0] = 22;

        mergeSplitResult(parent->split, *helper);
        EXPECT_EQ(parent->split.state.best, c.best) << c.what;
        EXPECT_EQ(parent->split.state.alpha, c.alpha) << c.what;
        // Nodes are always summed, 100 + 1000, and selDepth takes the larger value, 40, whatever
        // the result.
        EXPECT_EQ(int(parent->nodes), 1100) << c.what;
        EXPECT_EQ(parent->selDepth, 40) << c.what;
        EXPECT_EQ(Move(parent->split.state.bestMove), c.takesLine ? helperMove : 0) << c.what;
        EXPECT_EQ(parent->pv[2][2], c.takesLine ? helperMove : nodeMove) << c.what;
        EXPECT_EQ(parent->pvLength[2], c.takesLine ? 4 : 3) << c.what;
        EXPECT_EQ(parent->killers[5][0], c.takesLine ? 22 : 11) << c.what;
    }
}

// The split node has two other children, and one of them owns a split of its own. A fail high from
// an unstopped helper stops every other child and that child's sub-split, but never the split node
// itself. An already stopped helper stops nothing.
TEST_F(ParallelTest, AFailHighStopsEverySiblingSubtreeUnlessTheHelperWasStopped) {
    for (const bool failingHelperStopped : {false, true}) {
        std::unique_ptr<SearchThread> node[5];
        for (auto& p : node) p = threadFromFen("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        SearchThread &splitNode = *node[0], &failing = *node[1], &sibling = *node[2], &other = *node[3],
                     &nephew = *node[4];
        splitNode.split.children[0] = &sibling;
        splitNode.split.children[1] = &failing;
        splitNode.split.children[3] = &other;
        other.split.children[5] = &nephew;  // a split below a sibling
        failing.stopFlag.store(failingHelperStopped ? 1 : 0);

        stopSplitSiblings(splitNode.split, failing);
        const bool stopsOthers = !failingHelperStopped;
        EXPECT_EQ(searchStopped(sibling), stopsOthers);
        EXPECT_EQ(searchStopped(other), stopsOthers);
        EXPECT_EQ(searchStopped(nephew), stopsOthers);
        EXPECT_EQ(searchStopped(failing), failingHelperStopped);
        EXPECT_FALSE(searchStopped(splitNode));
    }
}

TEST_F(ParallelTest, WithEveryHelperBlockInUseNoSplitIsPossibleUntilOneIsFreed) {
    auto root = threadFromFen(Middlegame);
    // The moves give the position a history, so the copy can be checked for carrying the undo
    // records.
    ASSERT_TRUE(playMoves(*root, {"e1c1", "c8d7"}));
    const Position& game = root->pos;
    root->ply = 2;
    root->pv[2][2] = 0x0555;
    root->pvLength[2] = 3;
    root->killers[4][1] = 0x0333;
    root->selDepth = 28;
    root->eval.lazyLow = -3;
    root->eval.lazyHigh = 4;
    root->split.state = zeroWindowNode();
    // An eight-thread search that has just ended: the helpers sleep, the
    // block limit is that of eight threads.
    beginParallelSearch(*root, AllThreads, searchSplit);
    endParallelSearch();

    std::set<SearchThread*> blocks;
    for (int i = 0; i < AllBlocks; ++i) {
        // Thread numbers cycle through all threads, and every call must return a distinct block.
        SearchThread* c = copyForSplit(root->split, i % AllThreads);
        ASSERT_NE(c, nullptr) << i;
        blocks.insert(c);
    }
    EXPECT_EQ(blocks.size(), std::size_t(AllBlocks));
    // A helper's record holds the named parts of the node's owner.
    SearchThread& copy = **blocks.begin();
    EXPECT_TRUE(positionIsOk(copy.pos));
    EXPECT_EQ(copy.pos.key, game.key);
    EXPECT_EQ(copy.ply, 2);
    EXPECT_EQ(copy.pos.historyPly, game.historyPly);
    EXPECT_EQ(copy.pos.undo[game.historyPly - 1].move, game.undo[game.historyPly - 1].move);
    EXPECT_EQ(copy.pv[2][2], Move(0x0555));
    EXPECT_EQ(copy.killers[4][1], 0x0333);
    EXPECT_EQ(copy.selDepth, 28);
    EXPECT_EQ(copy.eval.lazyLow, -3);
    EXPECT_EQ(copy.eval.lazyHigh, 4);
    // The copy's pawn table index is its own thread number, not the owner's.
    EXPECT_EQ(copy.eval.pawnTable, copy.threadNumber);
    EXPECT_EQ(copy.context, root->context);
    EXPECT_EQ(copy.parent, &root->split);
    EXPECT_EQ(copy.task.nodeType, SplitZW);
    EXPECT_EQ(copy.task.best, -50);
    // The copy starts with list bounds at zero and no nodes counted.
    EXPECT_EQ(copy.list.first[2], 0);
    EXPECT_EQ(copy.list.first[3], 0);
    EXPECT_EQ(int(copy.nodes), 0);

    // With every block taken, no copy can be made and split() fails.
    EXPECT_EQ(copyForSplit(root->split, 0), nullptr);
    EXPECT_FALSE(split(*root));

    // The freed block is handed out again at once. The loop then releases every block, including
    // that one.
    releaseSplitBlock(copy);
    EXPECT_EQ(copyForSplit(root->split, 0), &copy);
    for (SearchThread* c : blocks) releaseSplitBlock(*c);
}

// Two blocks are linked into slots 0 and 3, so the second block's thread number must be 3. Each
// fault is made and undone in turn: splitNodeIsOk must turn false and then true again.
TEST_F(ParallelTest, TheSplitNodeCheckFindsAWrongChildLink) {
    auto root = threadFromFen(Middlegame);
    beginParallelSearch(*root, AllThreads, searchSplit);
    endParallelSearch();
    SplitPoint& node = root->split;
    SearchThread* first = copyForSplit(node, 0);
    SearchThread* second = copyForSplit(node, 3);
    ASSERT_TRUE(first && second);
    node.children[0] = first;
    node.children[3] = second;
    node.activeChildren.store(2);
    EXPECT_TRUE(splitNodeIsOk(node));

    struct Fault {
        const char* what;
        void (*make)(SplitPoint& node, SearchThread& child);
        void (*undo)(SplitPoint& node, SearchThread& child);
    };
    const Fault faults[] = {
        {"child count", [](SplitPoint& n, SearchThread&) { n.activeChildren.store(1); },
         [](SplitPoint& n, SearchThread&) { n.activeChildren.store(2); }},
        {"parent link", [](SplitPoint&, SearchThread& c) { c.parent = nullptr; },
         [](SplitPoint& n, SearchThread& c) { c.parent = &n; }},
        {"thread number", [](SplitPoint&, SearchThread& c) { c.threadNumber = 2; },
         [](SplitPoint&, SearchThread& c) { c.threadNumber = 3; }},
        {"block not in use", [](SplitPoint&, SearchThread& c) { c.inUse = 0; },
         [](SplitPoint&, SearchThread& c) { c.inUse = 1; }},
    };
    for (const Fault& f : faults) {
        f.make(node, *second);
        EXPECT_FALSE(splitNodeIsOk(node)) << f.what;
        f.undo(node, *second);
        EXPECT_TRUE(splitNodeIsOk(node)) << f.what;
    }
    // Clears the links and the count before releasing the blocks, so the node is empty when the
    // blocks are freed.
    for (SearchThread*& child : node.children) child = nullptr;
    node.activeChildren.store(0);
    releaseSplitBlock(*first);
    releaseSplitBlock(*second);
}

// Deep enough that nodes of three plies and more split while helpers idle.
constexpr int MateSearchDepth = 5;

// The parameter is the number of search threads.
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
        // The table and search memory are cleared for each position, so no result carries over
        // from the one before.
        ttClearAll();
        testMemory() = SearchMemory{};
        setPositionFromFenOn(testPosition(), fen.c_str());
        setFixedDepth(MateSearchDepth);
        const SearchResult result = searchGame();
        // After the search every helper has gone back to sleep.
        ASSERT_EQ(idleSearchThreads(), 0) << fen;
        // Mate in two ends three plies from the root; the score must be at least MateScore - 3.
        EXPECT_GE(result.score, MateScore - 3) << fen;
        ASSERT_GT(lineLength(result), 0) << fen;
        EXPECT_TRUE(lineIsLegal(testPosition(), result.line, lineLength(result))) << fen;
        const Move best = result.bestMove;
        ASSERT_TRUE(makeMove(testPosition(), best)) << fen;
        // The first move is made and checked to leave the defender lost within one more move, then
        // taken back.
        const bool mates = mate_check::defenderLoses(testPosition(), 1);
        unmakeMove(testPosition());
        EXPECT_TRUE(mates) << fen << " first move " << moveToCoord(best);
    }
}

// Runs the whole collection on 1, 2, 4 and 8 threads.
INSTANTIATE_TEST_SUITE_P(Threads, ThreadedMateTest, ::testing::Values(1, 2, 4, 8));

}  // namespace
