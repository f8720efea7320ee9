// SPDX-License-Identifier: GPL-3.0-or-later
// Piece square tables, mobility and patterns, king attack counting, shelter
// and storm, and the king terms. Values in 1/64 centipawn, White's view.
#include <gtest/gtest.h>

#include "eval/material.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "eval_support.h"

namespace {

using evaltest::Board;

Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// A frame with empty accumulators over a freshly computed pawn entry.
struct PieceRun {
    PawnEntry entry{};
    EvalFrame frame{0, 0, 0, entry, 0, {0, 0}, {0, 0}, {NoSquare, NoSquare}, {RaceNone, RaceNone}, 0};
    explicit PieceRun(const Position& pos, std::uint8_t flags = 0) {
        evaluatePawnStructure(pos, entry);
        for (int i = 0; i < 3; ++i) entry.shelterWhite[i] = entry.shelterBlack[i] = ShelterUnknown;
        frame.materialFlags = flags;
    }
};

TEST(PieceSquareTables, EntriesFromEveryTable) {
    struct Case {
        const SquareTable& table;
        const char* name;
        const char* square;
        int value;
    } cases[] = {
        {knightSquareMg, "knight mg", "a8", -11236}, {knightSquareMg, "knight mg", "h1", -6984},
        {knightSquareMg, "knight mg", "e5", 2820},   {knightSquareMg, "knight mg", "g8", -3448},
        {knightSquareEg, "knight eg", "d4", 224},    {knightSquareEg, "knight eg", "h8", -896},
        {bishopSquareMg, "bishop mg", "b2", 168},    {bishopSquareMg, "bishop mg", "e4", 1344},
        {bishopSquareMg, "bishop mg", "h8", -1008},  {bishopSquareMg, "bishop mg", "g1", -1678},
        {bishopSquareEg, "bishop eg", "a1", -588},   {bishopSquareEg, "bishop eg", "f6", 0},
        {rookSquareMg, "rook mg", "a5", -416},       {rookSquareMg, "rook mg", "e1", 208},
        {rookSquareMg, "rook mg", "g8", -208},       {queenSquareMg, "queen mg", "a1", -1578},
        {queenSquareMg, "queen mg", "e5", 392},      {queenSquareMg, "queen mg", "h8", -1176},
        {queenSquareEg, "queen eg", "h1", -1296},    {queenSquareEg, "queen eg", "c6", 0},
        {kingSquareMg, "king mg", "a1", 2814},       {kingSquareMg, "king mg", "g1", 3752},
        {kingSquareMg, "king mg", "c8", 1876},       {kingSquareMg, "king mg", "e1", 0},
        {kingSquareEg[0], "king eg both wings", "a1", -4812}, {kingSquareEg[0], "king eg both wings", "e5", 1604},
        {kingSquareEg[0], "king eg both wings", "h7", -3208}, {kingSquareEg[1], "king eg queen side", "h1", -5608},
        {kingSquareEg[1], "king eg queen side", "b4", 1604},  {kingSquareEg[1], "king eg queen side", "e8", -3208},
        {kingSquareEg[2], "king eg king side", "a1", -5608},  {kingSquareEg[2], "king eg king side", "g5", 1604},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table[sq(c.square)], c.value) << c.name << " " << c.square;
}

TEST(PieceTerms, SinglePiecesWithMobilityAndPatterns) {
    struct Case {
        const char* fen;
        const char* what;
        std::uint8_t flags;
        int mg, eg, attackers, weight;
    } cases[] = {
        // Knight a8: b6 and c7 free.
        {"N3k3/8/8/8/8/8/8/4K3 w - -", "knight in the corner", 0, -11236 + 28 * 2, -896 + 242 * 2, 0, 0},
        // Rook e1 on the open e-file facing the king on e8: six empty squares
        // and the king up the file, four to the west.
        {"4k3/8/8/8/8/8/8/4RK2 w - -", "rook on the king's open file", 0,
         208 + 168 * 11 + 128 + 1942 + 242 + 1706, 158 * 11 + 512 + 344, 1, 1332},
        {"4k3/8/8/8/8/8/8/4RK2 w - -", "the same with little own material", MaterialWhiteSmall,
         208 + 168 * 11 + 128 + 1942, 158 * 11 + 512 + 344, 1, 1332},
        // Rook a1 shut in by the king on c1 (open a-file).
        {"4k3/8/8/8/8/8/8/R1K5 w - -", "shut-in rook", 0, -416 + 168 * 8 + 128 + 1942 - 3840,
         158 * 8 + 512 + 344, 0, 0},
        // Two bishops on a7 and h7, each behind a pawn: one penalty.
        {"8/B6B/1p4p1/8/8/8/8/k3K3 w - -", "two trapped bishops", 0, 2 * -1176 + 298 * 4 - 3604,
         2 * -392 + 232 * 4 - 3604, 0, 0},
        // Bishop c1 behind d2 with d3 taken; the Black pawn on d3 hits e2.
        {"4k3/8/8/8/8/3p4/3P4/2B1K3 w - -", "blocked bishop", 0, -1384 + 298 * 2 - 3840, -294 + 232 * 2, 0, 0},
        // Queen d1 on the d-file toward the king on d8.
        {"3k4/8/8/8/8/8/8/3QK3 w - -", "queen on the king's file", 0, -794 + 108 * 17, -432 + 74 * 17, 1, 1064},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        PieceRun run(*b, c.flags);
        evaluatePieces(*b, run.frame);
        EXPECT_EQ(run.frame.mg, c.mg) << c.what;
        EXPECT_EQ(run.frame.eg, c.eg) << c.what;
        EXPECT_EQ(run.frame.attackers[White], c.attackers) << c.what;
        EXPECT_EQ(run.frame.attackWeight[White], c.weight) << c.what;
    }
}

TEST(PieceTerms, PawnsCountOnceAsAttackersWithoutWeight) {
    Board b("4k3/8/8/8/8/3p4/3P4/2B1K3 w - -");  // d3 attacks e2, next to the king on e1
    PieceRun run(*b);
    evaluatePieces(*b, run.frame);
    EXPECT_EQ(run.frame.attackers[Black], 1);
    EXPECT_EQ(run.frame.attackWeight[Black], 0);
}

TEST(PieceTerms, QueenLineRecordsSquareAndFreeFileCode) {
    Board open("3k4/8/8/8/8/8/8/3QK3 w - -");
    PieceRun a(*open);
    evaluatePieces(*open, a.frame);
    EXPECT_EQ(a.frame.queenLine[White] & 0xFF, sq("d1"));
    EXPECT_EQ(a.frame.queenLine[White] >> 8, North * 16 + 7);
    EXPECT_EQ(a.frame.queenLine[Black], NoSquare);

    Board blocked("3k4/8/8/8/3n4/8/8/3QK3 w - -");  // the knight on d4 closes the file
    PieceRun b(*blocked);
    evaluatePieces(*blocked, b.frame);
    EXPECT_EQ(b.frame.queenLine[White], sq("d1"));
    EXPECT_EQ(b.frame.attackers[White], 0);
}

// Both colours read the one king-line table of real squares, whose order is
// north, south, east, west: a rook beside the enemy king on its rank faces
// north for either colour, which is White's direction toward the king and not
// Black's. Values are the colour's own rook terms (in its favour); beside the
// king the rook sees 7 empty file squares, 3 empty rank squares and the king.
TEST(PieceTerms, RookTowardTheKingReadsOneTableForBothColours) {
    const int base = 208 + 168 * 11 + 128 + 1942;
    struct Case {
        const char* fen;
        const char* what;
        int colour;
        int mg;
    } cases[] = {
        {"8/3Rk3/8/8/8/8/8/4K3 w - -", "White rook d7 beside the king e7: north", White, base + 242},
        {"4k3/8/8/8/8/8/3rK3/8 b - -", "Black rook d2 beside the king e2: also north", Black, base},
        {"4k3/4r3/8/8/8/8/8/4K3 b - -", "Black rook e7 down the open file to e1", Black,
         208 + 168 * 13 + 128 + 1942 + 242 + 1706},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        PieceRun run(*b);
        evaluatePieces(*b, run.frame);
        EXPECT_EQ(c.colour == White ? run.frame.mg : -run.frame.mg, c.mg) << c.what;
        EXPECT_EQ(run.frame.attackers[c.colour], 1) << c.what;
        EXPECT_EQ(run.frame.attackWeight[c.colour], RookAttackWeight) << c.what;
    }
}

// Queens are visited highest square first for both colours, and the last one
// visited (the lowest) is the queen the king safety looks at.
TEST(PieceTerms, QueenLineKeepsTheLowestQueen) {
    struct Case {
        const char* fen;
        const char* what;
        int colour;
        int queenLine;
    } cases[] = {
        {"6k1/8/8/8/6Q1/8/8/Q5K1 w - -", "White g4 then a1", White, sq("a1")},
        {"q5k1/8/8/6q1/8/8/8/6K1 b - -", "Black a8 then g5, down the free g-file", Black,
         sq("g5") | (South * 16 + 4) << 8},
        {"6k1/8/8/8/6Q1/8/8/6K1 w - -", "one White queen up the g-file", White, sq("g4") | (North * 16 + 4) << 8},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        PieceRun run(*b);
        evaluatePieces(*b, run.frame);
        EXPECT_EQ(run.frame.queenLine[c.colour], c.queenLine) << c.what;
    }
}

TEST(Shelter, ShelterAndStormOfKnownPawnSets) {
    struct Case {
        const char* fen;
        const char* what;
        int colour;
        int queenSide, kingSide, centre;
    } cases[] = {
        {"4k3/8/8/8/8/8/5PPP/4K3 w - -", "f2 g2 h2: a sum of 0 counts 1588", White, 4 * 2242, 1588, 3 * 2242},
        {"4k3/8/8/8/8/7P/5PP1/4K3 w - -", "h3 instead of h2", White, 4 * 2242, 428, 3 * 2242},
        {"4k3/8/8/8/8/6P1/5P1P/4K3 w - -", "g3", White, 4 * 2242, 2 * 428, 3 * 2242},
        {"4k3/8/6P1/8/8/8/5P1P/4K3 w - -", "g-pawn too far up", White, 4 * 2242, 2 * 2242, 3 * 2242},
        {"4k3/8/8/8/6p1/8/5PPP/4K3 w - -", "storm on g4", White, 4 * 2242, 1588 + 1306, 3 * 2242},
        {"4k3/8/8/6p1/6p1/6p1/5PPP/4K3 w - -", "nearest storming pawn counts", White, 4 * 2242, 1588 + 4668,
         3 * 2242},
        {"4k3/8/8/6p1/8/8/5PPP/4K3 w - -", "storm on g5", White, 4 * 2242, 1588 + 620, 3 * 2242},
        {"4k3/PPP5/8/8/8/8/8/4K3 w - -", "pawns far up count nothing", White, 4 * 2242, 4 * 2242, 4 * 2242},
        {"4k3/5ppp/8/8/8/8/8/4K3 w - -", "Black f7 g7 h7", Black, 4 * 2242, 1588, 3 * 2242},
        {"4k3/5ppp/8/6P1/8/8/8/4K3 w - -", "Black storm on g5", Black, 4 * 2242, 1588 + 1306, 3 * 2242},
        {"4k3/1p6/p1p5/8/8/8/8/4K3 w - -", "Black a6 b7 c6", Black, 428 + 0 + 428, 4 * 2242, 4 * 2242},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        std::uint16_t cache[3];
        computeShelter(*b, c.colour, cache);
        EXPECT_EQ(cache[0], c.queenSide) << c.what;
        EXPECT_EQ(cache[1], c.kingSide) << c.what;
        EXPECT_EQ(cache[2], c.centre) << c.what;
    }
}

// The lazily filled caches of both colours come out the same whichever
// colour fills first, and match a direct computation.
TEST(Shelter, CacheFillOrderDoesNotMatter) {
    for (const char* fen : {"r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2P2PPP/R1BQKB1R w KQ -",
                            "2kr3r/ppp2ppp/8/8/6P1/7P/PPP2P2/2KR3R b - -"}) {
        Board b(fen);
        std::uint16_t white[3], black[3];
        computeShelter(*b, White, white);
        computeShelter(*b, Black, black);

        PieceRun first(*b), second(*b);
        computeShelter(*b, Black, first.entry.shelterBlack);
        computeShelter(*b, White, first.entry.shelterWhite);
        evaluatePieces(*b, first.frame);
        const std::int32_t kingsFirst = evaluateKings(*b, first.frame);
        evaluatePieces(*b, second.frame);
        const std::int32_t kingsSecond = evaluateKings(*b, second.frame);
        EXPECT_EQ(kingsFirst, kingsSecond) << fen;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(second.entry.shelterWhite[i], white[i]) << fen;
            EXPECT_EQ(second.entry.shelterBlack[i], black[i]) << fen;
            EXPECT_EQ(first.entry.shelterWhite[i], white[i]) << fen;
        }
    }
}

// kW - kB for a frame whose attack counts are set by hand.
std::int32_t kingScore(const Position& pos, std::uint8_t flags, int blackAttackers, int blackWeight,
                       std::uint16_t whiteQueenLine = NoSquare, std::uint16_t blackQueenLine = NoSquare) {
    PieceRun run(pos, flags);
    run.frame.attackers[Black] = blackAttackers;
    run.frame.attackWeight[Black] = blackWeight;
    run.frame.queenLine[White] = whiteQueenLine;
    run.frame.queenLine[Black] = blackQueenLine;
    return evaluateKings(pos, run.frame);
}

TEST(KingSafety, AttackFactorByNumberOfAttackers) {
    Board b("4k3/8/8/8/8/8/5PPP/6K1 w - -");
    const std::int32_t quiet = kingScore(*b, 0, 0, 0);
    struct Case {
        int attackers, weight, change;
    } cases[] = {
        {1, 1882, 59},               // factor -1: (-1882) >> 5 = -59, the king is a little safer
        {2, 1882 + 1064, -(37 * 2946 >> 5)},
        {3, 3000, -(71 * 3000 >> 5)},
        {6, 5000, -(100 * 5000 >> 5)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kingScore(*b, 0, c.attackers, c.weight) - quiet, c.change) << c.attackers;
}

TEST(KingSafety, SmallEnemyMaterialLeavesOnlyTheTable) {
    Board b("4k3/8/8/8/8/8/8/6K1 w - -");
    // Black reduced to little material: White's king has no safety term.
    EXPECT_EQ(kingScore(*b, MaterialBlackSmall, 0, 0), kingScore(*b, MaterialBlackSmall, 4, 9000));
    EXPECT_NE(kingScore(*b, 0, 0, 0), kingScore(*b, 0, 4, 9000));
    // Both small: the two middle-game table values alone.
    EXPECT_EQ(kingScore(*b, MaterialWhiteSmall | MaterialBlackSmall, 4, 9000), 3752 - 0);
}

TEST(KingSafety, CastlingRightsLetTheCentralKingCountTheBetterWing) {
    Board rights("4k3/8/8/8/8/8/5PPP/4K3 w K -");
    Board none("4k3/8/8/8/8/8/5PPP/4K3 w - -");
    ASSERT_EQ(rights->castling, WhiteShort);
    // Centre value 3 * 2242 (d, e twice, f2 gives 0); king side 1588.
    const int withRight = (1588 + 3 * 2242) / 2, without = 3 * 2242;
    EXPECT_EQ(kingScore(*rights, 0, 0, 0) - kingScore(*none, 0, 0, 0), without - withRight);
}

TEST(KingSafety, EndgameTableFollowsThePawnWings) {
    struct Case {
        const char* fen;
        int eg;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/K7 w - -", -4812 - -1604},
        {"4k3/8/8/8/8/8/P7/K7 w - -", -2406 - -3208},
        {"4k3/8/8/8/8/8/7P/K7 w - -", -5608 - -2406},
        {"4k3/8/8/8/8/8/P6P/K7 w - -", -4812 - -1604},
        {"4k3/8/8/8/8/8/3P4/K7 w - -", -4812 - -1604},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        PieceRun run(*b, MaterialWhiteSmall | MaterialBlackSmall);
        evaluateKings(*b, run.frame);
        EXPECT_EQ(run.frame.eg, c.eg) << c.fen;
    }
}

TEST(KingSafety, QueenPressureOnAnUnshelteredKing) {
    Board b("q3k3/8/8/8/8/8/8/6K1 w - -");
    // King g1 without pawns: shelter 4 * 2242, table 3752.
    const int kW = 3752 - 4 * 2242;
    const std::uint16_t blackQueenOnFile = std::uint16_t(sq("a8") | (North * 16 + 7) << 8);
    const std::int32_t calm = kingScore(*b, 0, 0, 0, NoSquare, sq("a8"));
    EXPECT_EQ(kingScore(*b, 0, 0, 0, NoSquare, blackQueenOnFile) - calm, kW / 4);
    // A White queen with no file or rank toward its own king zone: a third.
    EXPECT_EQ(kingScore(*b, 0, 0, 0, sq("a3"), blackQueenOnFile) - kingScore(*b, 0, 0, 0, sq("a3"), sq("a8")),
              kW / 3);
}

}  // namespace
