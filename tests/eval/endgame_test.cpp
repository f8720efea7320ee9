// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/endgame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "board/attacks.h"
#include "eval/material.h"

namespace {

// A position from a FEN board field, White to move.
std::unique_ptr<Position> placed(std::string_view board) {
    auto pos = std::make_unique<Position>();
    std::string fen = std::string(board) + " w - - 0 1";
    EXPECT_TRUE(setPositionFromFenOn(*pos, fen.c_str())) << fen;
    return pos;
}

TEST(WrongBishop, DrawsOnlyWithTheWrongBishopAndTheKingInTheCorner) {
    struct Case {
        const char* board;
        Colour strong;
        bool draw;
    };
    const Case cases[] = {
        // a-pawns, promotion on a8 (light): a dark bishop cannot help.
        {"k7/8/8/8/8/8/P7/2B1K3", White, true},
        {"1k6/8/8/8/8/P7/P7/2B1K3", White, true},
        {"8/1k6/8/8/8/8/P7/2B1K3", White, true},
        {"k7/8/8/8/8/8/P7/3BK3", White, false},   // light bishop
        {"2k5/8/8/8/8/8/P7/2B1K3", White, false}, // king outside the corner
        {"k7/8/8/8/8/8/PP6/2B1K3", White, false}, // a b-pawn as well
        // h-pawns, promotion on h8 (dark): a light bishop cannot help.
        {"7k/8/8/8/8/8/7P/3BK3", White, true},
        {"8/6k1/8/8/8/8/7P/3BK3", White, true},
        {"6k1/8/8/8/8/7P/7P/3BK3", White, true},
        {"7k/8/8/8/8/8/7P/2B1K3", White, false},  // dark bishop
        // No pawns: either corner qualifies, as its bishop colour says.
        {"7k/8/8/8/8/8/8/3BK3", White, true},
        {"k7/8/8/8/8/8/8/3BK3", White, false},
        // Black: a-pawns promote on a1 (dark), h-pawns on h1 (light).
        {"4k3/3b4/8/8/8/8/p7/1K6", Black, true},   // light bishop d7
        {"4k3/2b5/8/8/8/8/p7/1K6", Black, false},  // dark bishop c7
        {"4k3/2b5/8/8/8/7p/8/6K1", Black, true},   // dark bishop, h-pawn, king g1
        {"4k3/3b4/8/8/8/7p/8/6K1", Black, false},  // light bishop
        {"4k3/2b5/8/8/8/7p/8/5K2", Black, false},  // king f1 is outside the corner
    };
    for (const Case& c : cases) {
        auto pos = placed(c.board);
        EXPECT_EQ(wrongBishopCornerHeld(*pos, c.strong), c.draw) << c.board;
    }
}

TEST(OppositeBishops, NeedTheFlagOneBishopEachAndDifferentColours) {
    struct Case {
        const char* board;
        std::uint8_t flags;
        bool opposite;
    };
    const Case cases[] = {
        {"2b1k3/8/8/8/8/8/8/2B1K3", MaterialOppositeBishops, true},   // c1 dark, c8 light
        {"2b1k3/8/8/8/8/8/8/2B1K3", 0, false},                        // not armed
        {"4kb2/8/8/8/8/8/8/2B1K3", MaterialOppositeBishops, false},   // c1 and f8 both dark
        {"2b1k3/8/8/8/8/8/8/2BBK3", MaterialOppositeBishops, false},  // two White bishops
        {"2b1k3/pp6/8/8/8/8/PPP5/3BK3", MaterialOppositeBishops | MaterialWhiteSmall, false},  // d1, c8 light
    };
    for (const Case& c : cases) {
        auto pos = placed(c.board);
        EXPECT_EQ(oppositeBishops(*pos, c.flags), c.opposite) << c.board;
    }
}

TEST(OppositeBishops, HalvesBothTotalsTowardZero) {
    auto opposite = placed("2b1k3/8/8/8/8/8/8/2B1K3");
    std::int32_t mg = -7, eg = 9;
    EXPECT_TRUE(applyOppositeBishops(*opposite, MaterialOppositeBishops, mg, eg));
    EXPECT_EQ(mg, -3);
    EXPECT_EQ(eg, 4);

    auto same = placed("4kb2/8/8/8/8/8/8/2B1K3");
    mg = -7, eg = 9;
    EXPECT_FALSE(applyOppositeBishops(*same, MaterialOppositeBishops, mg, eg));
    EXPECT_EQ(mg, -7);
    EXPECT_EQ(eg, 9);
}

TEST(PawnScale, TableByPawnCountAndFileSpan) {
    struct Case {
        int pawns, span, scale;
    };
    const Case cases[] = {
        {0, 0, 208}, {1, 0, 160}, {2, 0, 160}, {2, 1, 128}, {2, 7, 80}, {3, 2, 96},  {3, 7, 56},
        {4, 3, 64},  {4, 4, 52},  {4, 7, 16},  {5, 3, 64},  {5, 4, 0},  {8, 0, 160}, {8, 7, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(pawnScaleOf(c.pawns, c.span), c.scale) << c.pawns << " " << c.span;
    EXPECT_EQ(pawnScaleIndex(0, 5), 7);
    EXPECT_EQ(pawnScaleIndex(3, 4), 44);
}

TEST(PawnScale, TheSideAheadLosesPartOfItsFirstHundredCentipawns) {
    struct Case {
        int v, whiteScale, blackScale, scaled;
    };
    const Case cases[] = {
        {200, 208, 0, 119},    // no pawns: keeps 48/256 of the first 100
        {-200, 0, 208, -118},  // -20800 >> 8 = -82: the shift rounds down
        {50, 160, 208, 19},    // 50 - (8000 >> 8)
        {-50, 208, 160, -18},  // -50 - (-8000 >> 8): the shift rounds down
        {-1, 208, 208, 0},
        {0, 208, 208, 0},
        {100, 0, 208, 100},    // five pawns over five files: nothing lost
        {400, 96, 0, 363},
    };
    for (const Case& c : cases)
        EXPECT_EQ(applyPawnScale(c.v, c.whiteScale, c.blackScale), c.scaled) << c.v;
}

}  // namespace
