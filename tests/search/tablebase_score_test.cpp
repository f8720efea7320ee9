// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion of a table's answer into a search score: the scores the
// search and the "egtb" command have always shown, and that every distance
// a table can hold stays a mate score at every ply the search reaches.
#include "search/tablebase_score.h"

#include <gtest/gtest.h>

#include "tablebase/table_file.h"

namespace {

constexpr TablebaseOutcome Win = TablebaseOutcome::Win;
constexpr TablebaseOutcome Loss = TablebaseOutcome::Loss;
constexpr TablebaseOutcome Draw = TablebaseOutcome::Draw;

TEST(TablebaseScore, AnswersBecomeScoresAtTheNodesPly) {
    struct Case {
        TablebaseResult result;
        int ply;
        int score;
    } cases[] = {
        {{Win, 1}, 0, 29998},    // mate with the first move
        {{Win, 1}, 3, 29995},
        {{Win, 11}, 0, 29978},   // king and rook
        {{Win, TbLongestMate}, 0, 30000 - 2 * TbLongestMate},
        {{Loss, 0}, 0, -30000},  // mated now
        {{Loss, 0}, 2, -29998},
        {{Loss, 1}, 0, -29998},
        {{Loss, 5}, 7, -29983},
        {{Draw, 0}, 0, 0},
        {{Draw, 0}, 9, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tablebaseScore(c.result, c.ply), c.score)
            << int(c.result.outcome) << " in " << c.result.moves << " at ply " << c.ply;
}

// A win scores one below the mate the search finds itself (its mating move
// lands at ply + 2n - 1), a loss exactly as the search's own mate; both are
// mate scores whatever the distance and the ply, and the nearer mate is the
// better one for the winner and the worse one for the loser.
TEST(TablebaseScore, EveryDistanceIsAMateScoreOrderedByDistance) {
    for (int ply = 0; ply < MaxSearchPly; ++ply)
        for (int n = 0; n <= TbLongestMate; ++n) {
            const int loss = tablebaseScore({Loss, n}, ply);
            EXPECT_EQ(loss, matedAt(ply + 2 * n));
            EXPECT_TRUE(isMateScore(loss)) << n << " at ply " << ply;
            if (n > 0) {
                EXPECT_GT(loss, tablebaseScore({Loss, n - 1}, ply));
            }
            if (n == 0) continue;
            const int win = tablebaseScore({Win, n}, ply);
            EXPECT_EQ(win, mateIn(ply + 2 * n - 1) - 1);
            EXPECT_TRUE(isMateScore(win)) << n << " at ply " << ply;
            if (n > 1) {
                EXPECT_LT(win, tablebaseScore({Win, n - 1}, ply));
            }
        }
}

}  // namespace
