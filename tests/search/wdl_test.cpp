// SPDX-License-Identifier: GPL-3.0-or-later
// The win/draw/loss model: what any set of fitted constants must keep. The
// chances add up to 1000 per mille, a better score never lowers the win
// chance nor raises the loss chance, mates are certain, and the two sides'
// views of one position mirror each other. Checked over every material a
// board can hold (and beyond, where the model holds its bounds) and over
// every score from a lost to a won game.
#include "search/wdl.h"

#include <gtest/gtest.h>

#include "search/values.h"
#include "tests/board/fixtures.h"

namespace {

constexpr int Materials[] = {0, 1, 9, 10, 11, 20, 31, 40, 52, 64, 77, 78, 79, 100, 150};

::testing::AssertionResult wellFormed(const WdlChances& c) {
    if (c.win < 0 || c.draw < 0 || c.loss < 0 || c.win + c.draw + c.loss != 1000)
        return ::testing::AssertionFailure() << c.win << " " << c.draw << " " << c.loss;
    return ::testing::AssertionSuccess();
}

TEST(WdlModel, ChancesAreWellFormedAndFollowTheScore) {
    for (int material : Materials) {
        SCOPED_TRACE(material);
        WdlChances before = wdlOfScore(-MateBound, material);
        ASSERT_TRUE(wellFormed(before));
        for (int score = -MateBound + 1; score <= MateBound; ++score) {
            const WdlChances c = wdlOfScore(score, material);
            ASSERT_TRUE(wellFormed(c)) << "score " << score;
            ASSERT_GE(c.win, before.win) << "score " << score;
            ASSERT_LE(c.loss, before.loss) << "score " << score;
            ASSERT_GE(expectedScorePerMille(c), expectedScorePerMille(before)) << "score " << score;
            before = c;
        }
    }
}

// The side not to move sees the score negated and the chances swapped; at
// score 0 the two are the same.
TEST(WdlModel, OppositeScoresMirrorAndZeroIsEven) {
    for (int material : Materials) {
        for (int score = 0; score <= 3000; score += 7) {
            const WdlChances mine = wdlOfScore(score, material), theirs = wdlOfScore(-score, material);
            EXPECT_EQ(mine.win, theirs.loss) << material << " " << score;
            EXPECT_EQ(mine.loss, theirs.win) << material << " " << score;
            EXPECT_EQ(mine.draw, theirs.draw) << material << " " << score;
        }
        const WdlChances even = wdlOfScore(0, material);
        EXPECT_EQ(even.win, even.loss) << material;
        EXPECT_EQ(expectedScorePerMille(even), 500) << material;
    }
}

// A real game's curves: an even score is not a sure draw, and a big lead is
// all but a sure win, whatever the material.
TEST(WdlModel, TheCurvesSpanTheirRange) {
    for (int material : Materials) {
        const WdlChances even = wdlOfScore(0, material);
        EXPECT_GT(even.draw, 0) << material;
        EXPECT_LT(even.draw, 1000) << material;
        EXPECT_GE(wdlOfScore(2000, material).win, 990) << material;
        EXPECT_GE(wdlOfScore(-2000, material).loss, 990) << material;
    }
}

TEST(WdlModel, MatesAreCertain) {
    struct Case {
        int score;
        WdlChances expected;
    } cases[] = {
        {mateIn(1), {1000, 0, 0}},  {mateIn(MaxSearchPly), {1000, 0, 0}},  {MateBound + 1, {1000, 0, 0}},
        {matedAt(0), {0, 0, 1000}}, {matedAt(MaxSearchPly), {0, 0, 1000}}, {-MateBound - 1, {0, 0, 1000}},
    };
    for (const Case& c : cases)
        for (int material : Materials) {
            const WdlChances got = wdlOfScore(c.score, material);
            EXPECT_EQ(got.win, c.expected.win) << c.score << " " << material;
            EXPECT_EQ(got.draw, c.expected.draw) << c.score << " " << material;
            EXPECT_EQ(got.loss, c.expected.loss) << c.score << " " << material;
        }
}

TEST(WdlModel, ExpectedScoreCountsHalfTheDraws) {
    struct Case {
        WdlChances chances;
        int expected;
    } cases[] = {
        {{1000, 0, 0}, 1000},  {{0, 0, 1000}, 0},
        {{0, 1000, 0}, 500},   {{412, 501, 87}, 662},  // half a draw rounded down
        {{87, 501, 412}, 337},
    };
    for (const Case& c : cases)
        EXPECT_EQ(expectedScorePerMille(c.chances), c.expected) << c.chances.win << " " << c.chances.draw;
}

TEST(WdlModel, MaterialCountsPiecesOfBothSidesNotKings) {
    struct Case {
        const char* fen;
        int material;
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 78},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 1},
        {"3rk3/8/8/8/8/8/8/3QK3 w - - 0 1", 14},
        {"2b1k1n1/8/8/8/8/8/8/4K3 w - - 0 1", 6},
        {"QQQ1k3/8/8/8/8/8/8/4K3 b - - 0 1", 27},  // promoted queens count like any other
    };
    for (const Case& c : cases) {
        const auto pos = board_test::positionFromFen(c.fen);
        EXPECT_EQ(wdlMaterial(*pos), c.material) << c.fen;
    }
}

}  // namespace
