// SPDX-License-Identifier: GPL-3.0-or-later
// How the annotator judges a move from its two scores and writes them:
// marks by the expected score lost (never for a move as good as the best,
// never in a position decided before and after), the [%eval] command and
// the engine's text, and which comments count as scores to replace.
#include <gtest/gtest.h>

#include "search/values.h"
#include "tools/annotate_game.h"

namespace {

constexpr int Margins[3] = {100, 200, 300};  // per mille: ?!, ?, ??
constexpr int Middlegame = 62;               // material: a queen trade and a few pawns off
constexpr int Endgame = 14;

TEST(AnnotateJudgement, MarksFollowTheExpectedScoreLost) {
    struct Case {
        int best, played, material;
        int nag;
        const char* why;
    } cases[] = {
        {40, 40, Middlegame, 0, "the move is as good as the best"},
        {40, 31, Middlegame, 0, "a few centipawns from the best: the search cannot tell them apart"},
        {20, -1500, Middlegame, NagBlunder, "a piece and more given away from a level position"},
        {mateIn(5), mateIn(9), Middlegame, 0, "a slower mate: won before and after"},
        {mateIn(3), 1400, Endgame, 0, "a missed mate in a position still won"},
        {-1400, -2200, Endgame, 0, "lost before and after"},
        {0, matedAt(2), Middlegame, NagBlunder, "walks into mate from a level position"},
    };
    for (const Case& c : cases) {
        const MoveJudgement j = judgeMove(c.best, c.played, c.material, Margins);
        EXPECT_EQ(j.nag, c.nag) << c.why << " (lost " << j.lostChances << " per mille)";
        EXPECT_GE(j.lostChances, 0) << c.why;
    }
}

TEST(AnnotateJudgement, ALargerDropNeverEarnsALighterMark) {
    const auto weight = [](int nag) { return nag == NagBlunder ? 3 : nag == NagMistake ? 2 : nag == NagDubious ? 1 : 0; };
    for (const int material : {Endgame, 40, Middlegame, 78})
        for (const int best : {-300, -100, 0, 100, 300}) {
            int lastWeight = 0, lastLost = 0;
            for (int played = best; played >= best - 1500; played -= 10) {
                const MoveJudgement j = judgeMove(best, played, material, Margins);
                EXPECT_GE(j.lostChances, lastLost) << best << " to " << played << " at material " << material;
                // Once the drop leaves the decided zone and the near-best
                // margin, a worse move is marked at least as heavily.
                if (played < best - NearBestCentipawns && best > -300 && played > -600) {
                    EXPECT_GE(weight(j.nag), lastWeight) << best << " to " << played << " at material " << material;
                    lastWeight = weight(j.nag);
                }
                lastLost = j.lostChances;
            }
        }
}

TEST(AnnotateJudgement, ScoresAsTextAndAsEvalCommands) {
    struct Case {
        int score, side;
        const char* text;
        const char* eval;
    } cases[] = {
        {35, White, "+0.35", "[%eval 0.35]"},   {35, Black, "-0.35", "[%eval -0.35]"},
        {0, White, "0.00", "[%eval 0.00]"},     {-1207, White, "-12.07", "[%eval -12.07]"},
        {mateIn(5), White, "#3", "[%eval #3]"}, {mateIn(1), Black, "#-1", "[%eval #-1]"},
        {matedAt(2), White, "#-1", "[%eval #-1]"}, {matedAt(4), Black, "#2", "[%eval #2]"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scoreText(c.score, c.side), c.text) << c.score;
        EXPECT_EQ(evalCommand(c.score, c.side), c.eval) << c.score;
    }
}

TEST(AnnotateJudgement, ScoreCommentsAreToldFromNotes) {
    struct Case {
        const char* comment;
        bool score;
    } cases[] = {
        {"+0.10/11 0.6", true}, {"-1.20", true},        {"#-3/14", true},  {"#5", true},
        {"(0.35)", true},       {"0.00/4", true},       {" +0.35/14 12s ", true},
        {"book", false},        {"1", false},           {"Nc3", false},    {"a solid reply", false},
        {"3 pawns", false},     {"+1.2.3", false},      {"#2.5", false},   {"+0.35/x", false},
        {"", false},            {"()", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isScoreComment(c.comment), c.score) << '"' << c.comment << '"';
}

TEST(AnnotateJudgement, EvalCommandsLeaveTheNoteAroundThem) {
    struct Case {
        const char* comment;
        const char* kept;
    } cases[] = {
        {"[%eval 0.25] a solid reply", "a solid reply"},
        {"x [%eval 1.00] y", "x y"},
        {"[%eval #-2]", ""},
        {"[%clk 0:01:00] [%eval 0.30]", "[%clk 0:01:00]"},
        {"unclosed [%eval 0.3", "unclosed [%eval 0.3"},
    };
    for (const Case& c : cases) EXPECT_EQ(withoutEvalCommands(c.comment), c.kept) << '"' << c.comment << '"';
}

}  // namespace
