// SPDX-License-Identifier: GPL-3.0-or-later
// Every position of the mate-in-two collection: a short fixed-depth search
// reports a mate score, and its first move really forces mate within two
// moves (checked here by brute force over all replies).
#include <gtest/gtest.h>

#include "mate_check.h"
#include "search/root.h"

namespace {

using namespace mate_check;

TEST(MateTest, EveryMateInTwoIsFoundWithAMatingFirstMove) {
    prepareSearchTests();
    const std::vector<std::string> fens = matePositions();
    ASSERT_GT(fens.size(), 200u);
    int found = 0;
    for (const std::string& fen : fens) {
        ttClearAll();
        testMemory() = SearchMemory{};
        setPositionFromFenOn(testPosition(), fen.c_str());
        setFixedDepth(3);
        const SearchResult result = searchGame();
        const Move best = result.bestMove;
        EXPECT_GE(result.score, MateScore - 3) << fen;  // mate in at most two moves
        ASSERT_NE(best, 0u) << fen;
        ASSERT_TRUE(makeMove(testPosition(), best)) << fen;
        const bool mates = defenderLoses(testPosition(), 1);
        unmakeMove(testPosition());
        EXPECT_TRUE(mates) << fen << " first move " << moveToCoord(best);
        found += result.score >= MateScore - 3 && mates;
    }
    EXPECT_EQ(found, int(fens.size()));
}

}  // namespace
