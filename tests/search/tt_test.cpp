// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/tt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/settings.h"

namespace {

// A table of 8 MB (mask 0x7FFFE), cleared, in the first search after a clear.
class TransTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ttResize(1);
        ttClearAll();
        ttNewSearch();
        pos = std::make_unique<Position>();
    }
    void TearDown() override { ttResize(1); }

    // Key whose window starts at entry `index` (even) and whose check is `check`.
    static U64 keyAt(std::uint32_t index, std::uint32_t check) { return U64(check) << 32 | index; }
    void at(std::uint32_t index, std::uint32_t check) { pos->key = keyAt(index, check); }
    static TransEntry& entry(std::uint32_t index) { return transTable.entries[index]; }

    std::unique_ptr<Position> pos;
};

constexpr Move e2e4 = makeMoveWord(12, 28, PawnFlag | DoublePushFlag);
constexpr Move g1f3 = makeMoveWord(6, 21);
constexpr Move b1c3 = makeMoveWord(1, 18);
// a7-b8 capturing, promoting to a queen; e1-g1 short castling.
constexpr Move a7b8q = makeMoveWord(48, 57, PawnFlag | CaptureFlag | PromotionFlag | Queen << 16);
constexpr Move e1g1 = makeMoveWord(4, 6, ShortCastleFlag);

TEST_F(TransTableTest, HashSizeGivesPowerOfTwoMask) {
    struct Case { long long megabytes; std::int32_t mask; };
    const Case cases[] = {
        {1, 0x7FFFE},  {7, 0x7FFFE},  {8, 0x7FFFE},        {0, 0x7FFFE},         {-3, 0x7FFFE},
        {16, 0xFFFFE}, {100, 0x3FFFFE}, {64, 0x3FFFFE},    {1023, 0x1FFFFFE},    {1024, 0x3FFFFFE},
        {5000, 0x3FFFFFE}, {1LL << 60, 0x3FFFFFE},
    };
    for (const Case& c : cases) EXPECT_EQ(ttMaskForMegabytes(c.megabytes), c.mask) << c.megabytes << " MB";
}

TEST_F(TransTableTest, ResizeSetsMaskAndPrintedSize) {
    struct Case { long long megabytes; std::int32_t mask; int printed; };
    const Case cases[] = {{1, 0x7FFFE, 8}, {100, 0x3FFFFE, 64}, {1024, 0x3FFFFFE, 1024}};
    for (const Case& c : cases) {
        ttResize(c.megabytes);
        ASSERT_NE(transTable.entries, nullptr);
        EXPECT_EQ(transTable.mask, c.mask);
        EXPECT_EQ(ttMegabytes(transTable.mask), c.printed);
        // The last window (index = mask) runs into the two extra entries.
        at(std::uint32_t(c.mask), 0x1234);
        ttStoreExact(*pos, 8, g1f3, 5);
        EXPECT_EQ(ttProbeMove(*pos), g1f3);
    }
}

TEST_F(TransTableTest, WindowIsSelectedByLowKeyBitsUnderMask) {
    at(0x7FFFE + 0x80000 * 3, 0xABC);  // bits above the mask are ignored
    ttStoreExact(*pos, 8, g1f3, 5);
    EXPECT_EQ(entry(0x7FFFE).check, 0xABCu);
    at(0x7FFFF, 0xABC);  // the odd bit is masked too: the same window
    EXPECT_EQ(ttProbeMove(*pos), g1f3);
}

TEST_F(TransTableTest, MoveKeepsOnlyIdentityBits) {
    const Move moves[] = {e2e4, a7b8q, e1g1, makeMoveWord(52, 60, PawnFlag | PromotionFlag | Knight << 16)};
    std::uint32_t check = 1;
    for (Move m : moves) {
        at(100, check++);
        ttStoreExact(*pos, 8, m, 0);
        EXPECT_EQ(ttProbeMove(*pos), m & 0xC7FFFF) << std::hex << m;
        EXPECT_EQ(entry(100).moveHigh & 0x38, 0) << "lock bit and bits 4-5 clear";
    }
}

TEST_F(TransTableTest, ProbeMissReturnsNothing) {
    at(200, 77);
    int score = 12345, upper = 99;
    Move move = 99;
    EXPECT_FALSE(ttProbeBounds(*pos, 0, 4, 0, &score, &move, &upper));
    EXPECT_EQ(move, 0u);
    EXPECT_EQ(upper, 0);
    EXPECT_EQ(score, 12345);
    EXPECT_EQ(ttProbeMove(*pos), 0u);
    EXPECT_EQ(ttFindRootEntry(*pos), nullptr);
}

TEST_F(TransTableTest, ProbeCutsOnDeepEnoughBound) {
    at(300, 5);
    ttStoreLower(*pos, 12, g1f3, 40);  // score >= 40 at depth 12
    ttStoreUpper(*pos, 8, 90);         // score <= 90 at depth 8
    struct Case { int depth, beta; bool cut; int score; };
    const Case cases[] = {
        {12, 40, true, 40},   // lower bound reaches beta
        {13, 40, false, 0},   // lower bound too shallow, upper too
        {12, 41, false, 0},   // lower below beta, upper too shallow at 12
        {8, 91, true, 90},    // upper bound below beta
        {8, 90, false, 0},    // upper bound not below beta
        {4, 30, true, 40},    // both usable, lower tried first
        {0, 100, true, 90},
    };
    for (const Case& c : cases) {
        int score = -1, upper = -1;
        Move move = 0;
        EXPECT_EQ(ttProbeBounds(*pos, 0, c.depth, c.beta, &score, &move, &upper), c.cut)
            << "depth " << c.depth << " beta " << c.beta;
        if (c.cut) {
            EXPECT_EQ(score, c.score);
        }
        EXPECT_EQ(move, g1f3);
        EXPECT_EQ(upper, 8);
    }
}

TEST_F(TransTableTest, FailLowKeepsDeeperLowerBoundAndMove) {
    at(400, 9);
    ttStoreLower(*pos, 20, g1f3, 150);
    ttStoreUpper(*pos, 8, 50);
    const TransEntry& e = entry(400);
    EXPECT_EQ(e.lowerScore, 150);
    EXPECT_EQ(e.lowerDepth, 20);
    EXPECT_EQ(e.moveDepth, 20);
    EXPECT_EQ(ttProbeMove(*pos), g1f3);
    EXPECT_EQ(e.upperScore, 50);
    EXPECT_EQ(e.upperDepth, 8);
    EXPECT_EQ(e.depthMax, 20);
}

TEST_F(TransTableTest, ExactStoreUpdatesOnlyPartsOfNoGreaterDepth) {
    // Entry: lower bound 100 at depth 20, move g1f3 at moveDepth m, upper bound 300 at depth u;
    // then an exact store of 60 with b1c3 at depth 12.
    struct Case { int moveDepth, upperDepth; bool moveReplaced, upperReplaced; };
    const Case cases[] = {
        {12, 12, true, true},   // equal depths overwrite
        {8, 16, true, false},
        {16, 8, false, true},
        {20, 20, false, false},
    };
    std::uint32_t index = 500;
    for (const Case& c : cases) {
        index += 4;
        at(index, 1);
        ttStoreLower(*pos, c.moveDepth, g1f3, 100);
        ttStoreLower(*pos, 20, 0, 100);  // deepen the lower bound, keep the move
        ttStoreUpper(*pos, c.upperDepth, 300);
        ttStoreExact(*pos, 12, b1c3, 60);
        const TransEntry& e = entry(index);
        EXPECT_EQ(e.lowerScore, 100);
        EXPECT_EQ(e.lowerDepth, 20);
        EXPECT_EQ(ttProbeMove(*pos), c.moveReplaced ? b1c3 : g1f3) << c.moveDepth;
        EXPECT_EQ(e.moveDepth, c.moveReplaced ? 12 : c.moveDepth);
        EXPECT_EQ(e.upperScore, c.upperReplaced ? 60 : 300) << c.upperDepth;
        EXPECT_EQ(e.upperDepth, c.upperReplaced ? 12 : c.upperDepth);
        EXPECT_EQ(e.depthMax, 20);
    }
}

TEST_F(TransTableTest, LowerStoreWithoutMoveKeepsMove) {
    at(600, 3);
    ttStoreExact(*pos, 8, g1f3, 10);
    ttStoreLower(*pos, 16, 0, 200);
    EXPECT_EQ(ttProbeMove(*pos), g1f3);
    EXPECT_EQ(entry(600).moveDepth, 8);
    EXPECT_EQ(entry(600).lowerScore, 200);
    EXPECT_EQ(entry(600).lowerDepth, 16);
}

TEST_F(TransTableTest, MateScoresAreStoredFromTheNodeAndReadFromTheRoot) {
    struct Case { int score, ply, stored; };
    const Case cases[] = {
        {29992, 5, 29997}, {-29992, 5, -29997}, {29001, 3, 29004}, {29000, 3, 29000},
        {-29000, 3, -29000}, {-29001, 3, -29004}, {150, 9, 150}, {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ttScoreToStore(c.score, c.ply), c.stored) << c.score;

    // Mate 8 plies from the root found at ply 5, read back at ply 7.
    at(700, 1);
    ttStoreExact(*pos, 8, g1f3, ttScoreToStore(29992, 5));
    EXPECT_EQ(entry(700).lowerScore, 29997);
    int score = 0;
    Move move = 0;
    ASSERT_TRUE(ttProbeBounds(*pos, 7, 8, 29990, &score, &move));
    EXPECT_EQ(score, 29990);

    at(702, 2);
    ttStoreExact(*pos, 8, g1f3, ttScoreToStore(-29992, 5));
    EXPECT_EQ(entry(702).upperScore, -29997);
    ASSERT_TRUE(ttProbeBounds(*pos, 7, 8, 0, &score, &move));
    EXPECT_EQ(score, -29990);
}

// The ply adjustment and the mate flag of the table treat exactly the scores
// that isMateScore calls mates (as the printed score kind and the stop rules
// do), and the adjustment is undone on the way back at the bound as well.
TEST_F(TransTableTest, MateAdjustmentAndFlagAgreeWithIsMateScoreAtTheBound) {
    struct Case { int score; bool mate; };
    const Case cases[] = {{29000, false}, {29001, true}, {-29000, false}, {-29001, true}};
    std::uint32_t index = 1000;
    for (const Case& c : cases) {
        EXPECT_EQ(isMateScore(c.score), c.mate) << c.score;
        const int stored = ttScoreToStore(c.score, 3);
        EXPECT_EQ(stored != c.score, c.mate) << c.score;
        EXPECT_EQ(ttScoreFromStore(stored, 3), c.score) << c.score;

        // Stored as the bound that carries the flag for a mate of its sign.
        index += 4;
        at(index, 1);
        if (c.score > 0)
            ttStoreLower(*pos, 4, g1f3, c.score);
        else
            ttStoreUpper(*pos, 4, c.score);
        const int depthByte = c.score > 0 ? entry(index).lowerDepth : entry(index).upperDepth;
        EXPECT_EQ((depthByte & 128) != 0, c.mate) << c.score;
    }
}

TEST_F(TransTableTest, MateBoundsCarryTheFlagAndServeDeeperProbes) {
    struct Case { const char* what; int kind; int score; int depthByte; };  // kind 0 exact, 1 lower, 2 upper
    const Case cases[] = {
        {"lower mate", 1, 29995, 4 | 128},
        {"upper mated", 2, -29995, 4 | 128},
        {"exact mate", 0, 29995, 4},
        {"lower of being mated", 1, -29995, 4},
        {"upper of mating", 2, 29995, 4},
        {"lower at the limit", 1, 29000, 4},
    };
    std::uint32_t index = 800;
    for (const Case& c : cases) {
        index += 4;
        at(index, 1);
        if (c.kind == 0) ttStoreExact(*pos, 4, g1f3, c.score);
        if (c.kind == 1) ttStoreLower(*pos, 4, g1f3, c.score);
        if (c.kind == 2) ttStoreUpper(*pos, 4, c.score);
        const TransEntry& e = entry(index);
        EXPECT_EQ(c.kind == 2 ? e.upperDepth : e.lowerDepth, c.depthByte) << c.what;
        EXPECT_EQ(e.depthMax, c.depthByte) << c.what;
        if (c.kind == 1) {
            EXPECT_EQ(e.moveDepth, c.depthByte) << c.what;
        }
    }

    // A flagged bound answers probes up to its depth + 128.
    at(900, 1);
    ttStoreLower(*pos, 4, g1f3, 29995);
    int score = 0;
    Move move = 0;
    EXPECT_TRUE(ttProbeBounds(*pos, 0, 132, 29000, &score, &move));
    EXPECT_EQ(score, 29995);
    EXPECT_FALSE(ttProbeBounds(*pos, 0, 133, 29000, &score, &move));
    // A later deeper non-mate lower bound does not displace it.
    ttStoreLower(*pos, 40, b1c3, 500);
    EXPECT_EQ(entry(900).lowerScore, 29995);
    EXPECT_EQ(ttProbeMove(*pos), g1f3);
}

TEST_F(TransTableTest, ReplacementTakesShallowestOfCurrentSearchFirstOnTie) {
    // Four other positions with depths 10, 4 (mate-flagged 4), 4, 8.
    const int depths[4] = {10, 4, 4, 8};
    for (int i = 0; i < 4; ++i) {
        at(1000 + i, 100 + i);  // window at 1000+i: the first free slot is 1000+i itself
        if (i == 1) ttStoreLower(*pos, depths[i], g1f3, 29990);
        else ttStoreExact(*pos, depths[i], g1f3, 0);
    }
    ASSERT_EQ(entry(1001).depthMax, 4 | 128);
    at(1000, 555);
    ttStoreUpper(*pos, 2, -7);
    EXPECT_EQ(entry(1001).check, 555u) << "mate flag ignored, first of the tie";
    EXPECT_EQ(entry(1002).check, 102u);
}

TEST_F(TransTableTest, ReplacementPrefersOlderSearchWhateverTheDepth) {
    for (int i = 0; i < 4; ++i) {
        at(1100 + i, 200 + i);
        ttStoreExact(*pos, i == 2 ? 127 : 1, g1f3, 0);
        if (i == 2) ttNewSearch();  // entries 0..2 are from the previous search
    }
    ttNewSearch();  // now: 0..2 two searches old, 3 one search old
    // Each new position of the current search takes the next slot: equal
    // ages go by depth (1101 before 1102 at depth 127), and depth 127 two
    // searches old goes before depth 1 one search old.
    const std::uint32_t order[4] = {1100, 1101, 1102, 1103};
    for (int i = 0; i < 4; ++i) {
        at(1100, 999 - i);
        ttStoreExact(*pos, 60, b1c3, 0);
        EXPECT_EQ(entry(order[i]).check, std::uint32_t(999 - i)) << "store " << i;
    }
}

TEST_F(TransTableTest, ProbeRefreshesAgeButMoveProbeDoesNot) {
    at(1200, 1);
    ttStoreExact(*pos, 8, g1f3, 0);
    const int stored = transTable.age;
    ttNewSearch();
    EXPECT_EQ(ttProbeMove(*pos), g1f3);
    EXPECT_EQ(entry(1200).age, stored);
    int score;
    Move move;
    ttProbeBounds(*pos, 0, 8, 1000, &score, &move);
    EXPECT_EQ(entry(1200).age, transTable.age);
}

TEST_F(TransTableTest, ReplacementWritesEveryFieldByKind) {
    struct Case { const char* what; int kind; Move move; bool lowerSet, upperSet; };  // kind 0 exact, 1 lower, 2 upper
    const Case cases[] = {
        {"exact", 0, a7b8q, true, true},
        {"lower with move", 1, e1g1, true, false},
        {"lower without move", 1, 0, true, false},
        {"upper", 2, 0, false, true},
    };
    std::uint32_t check = 1;
    for (const Case& c : cases) {
        // An old entry of another position fills the slot with scores 77 / 88.
        TransEntry& e = entry(1300);
        e = TransEntry{};
        e.check = 0xFFFF;
        e.move = 0x1234;
        e.moveHigh = 0xC1;
        e.lowerScore = 77;
        e.upperScore = 88;
        e.lowerDepth = e.upperDepth = e.moveDepth = e.depthMax = 50;
        e.age = std::uint8_t((transTable.age + 1) & 63);  // oldest possible: replaced first
        for (int i = 1; i < 4; ++i) {
            entry(1300 + i).check = 0xFFF0 + i;
            entry(1300 + i).depthMax = 1;
            entry(1300 + i).age = std::uint8_t(transTable.age);
        }
        at(1300, check++);
        if (c.kind == 0) ttStoreExact(*pos, 12, c.move, -40);
        if (c.kind == 1) ttStoreLower(*pos, 12, c.move, -40);
        if (c.kind == 2) ttStoreUpper(*pos, 12, -40);
        ASSERT_EQ(e.check, check - 1) << c.what;
        EXPECT_EQ(ttEntryMove(e), c.move & 0xC7FFFF) << c.what;
        EXPECT_EQ(e.moveDepth, c.move ? 12 : 0) << c.what;
        EXPECT_EQ(e.lowerScore, c.lowerSet ? -40 : 77) << c.what;
        EXPECT_EQ(e.lowerDepth, c.lowerSet ? 12 : 0) << c.what;
        EXPECT_EQ(e.upperScore, c.upperSet ? -40 : 88) << c.what;
        EXPECT_EQ(e.upperDepth, c.upperSet ? 12 : 0) << c.what;
        EXPECT_EQ(e.depthMax, 12) << c.what;
        EXPECT_EQ(e.age, transTable.age) << c.what;
        EXPECT_EQ(e.moveHigh & 8, 0) << c.what << ": lock released";
    }
}

TEST_F(TransTableTest, UnwrittenBoundIsReadableOnlyAtDepthZero) {
    at(1400, 1);
    ttStoreUpper(*pos, 12, -40);  // lower slot keeps an old score at depth 0
    int score = 0;
    Move move = 0;
    EXPECT_FALSE(ttProbeBounds(*pos, 0, 1, -1000, &score, &move));
    EXPECT_TRUE(ttProbeBounds(*pos, 0, 0, 0, &score, &move));  // old 0 >= beta 0
}

TEST_F(TransTableTest, RootEntryIsTheFirstMatchOfTheWindow) {
    at(1500, 42);
    ttStoreExact(*pos, 8, e2e4, 0);
    at(1498, 42);  // an overlapping window: entry 1500 is its third slot
    const TransEntry* e = ttFindRootEntry(*pos);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e, &entry(1500));
    EXPECT_EQ(ttEntryMove(*e), e2e4 & 0xFFFFFF);
}

TEST_F(TransTableTest, ClearEmptiesTheTable) {
    at(1600, 8);
    ttStoreExact(*pos, 8, g1f3, 0);
    ttClearAll();
    EXPECT_EQ(ttProbeMove(*pos), 0u);
    EXPECT_EQ(entry(1600).check, 0u);
}

TEST_F(TransTableTest, NoTableMeansMissesAndNoStores) {
    const std::int32_t mask = transTable.mask;
    ttFree();
    at(10, 1);
    ttStoreExact(*pos, 8, g1f3, 0);
    int score;
    Move move = 5;
    EXPECT_FALSE(ttProbeBounds(*pos, 0, 0, 0, &score, &move));
    EXPECT_EQ(move, 0u);
    EXPECT_EQ(ttProbeMove(*pos), 0u);
    EXPECT_EQ(ttFindRootEntry(*pos), nullptr);
    ASSERT_TRUE(ttAllocate(mask));
}

TEST_F(TransTableTest, ProbeWaitsForTheLockAndRechecksTheEntry) {
    // Entry 1700 belongs to our position but is locked by "another thread".
    at(1700, 0xCAFE);
    ttStoreExact(*pos, 8, g1f3, 0);
    TransEntry& e = entry(1700);
    std::atomic_ref<std::uint8_t>(e.moveHigh).fetch_or(8);

    std::atomic<int> finished{0};
    Move found = 1;
    std::thread prober([&] {
        found = ttProbeMove(*pos);
        finished = 1;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(finished.load(), 0) << "the probe must wait for the lock";
    // The holder replaces the entry with another position and releases.
    std::atomic_ref<std::uint32_t>(e.check).store(0xBEEF);
    std::atomic_ref<std::uint8_t>(e.moveHigh).fetch_and(std::uint8_t(~8));
    prober.join();
    EXPECT_EQ(found, 0u) << "a replaced entry is not a hit";
}

TEST_F(TransTableTest, ConcurrentStoresNeverMixTwoPositions) {
    // Eight positions share two overlapping windows; each stores a move and a
    // score derived from its own key, so a torn entry shows as a mismatch.
    constexpr int Threads = 4, Rounds = 50000, Keys = 8;
    auto moveFor = [](int k) { return makeMoveWord(k, 63 - k); };
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            auto own = std::make_unique<Position>();
            for (int r = 0; r < Rounds; ++r) {
                int k = (r * 7 + t) % Keys;
                own->key = keyAt(2000 + 2 * (k & 1), 0x5000 + k);
                switch (r % 3) {
                case 0: ttStoreExact(*own, r % 40, moveFor(k), 10 * k); break;
                case 1: ttStoreLower(*own, r % 40, moveFor(k), 10 * k); break;
                default: {
                    int score = 0;
                    Move move = 0;
                    bool cut = ttProbeBounds(*own, 0, 0, 10 * k, &score, &move);
                    if (move && move != moveFor(k)) ++mismatches;
                    if (cut && score != 10 * k) ++mismatches;
                }
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches.load(), 0);
    for (int i = 2000; i < 2006; ++i) EXPECT_EQ(entry(i).moveHigh & 8, 0) << "entry " << i << " left locked";
}

}  // namespace
