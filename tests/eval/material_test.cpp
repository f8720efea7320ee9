// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/material.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "board/attacks.h"
#include "tests/platform/captured_output.h"

namespace {

// A distribution from piece letters per side ("QRRBBNN") and pawn counts.
MaterialCounts dist(std::string_view white, int whitePawns, std::string_view black, int blackPawns) {
    // Counts start at zero, so each letter adds exactly one piece: "RR" gives two rooks, and an
    // empty string leaves that side with no pieces.
    MaterialCounts m{};
    auto add = [&](std::string_view pieces, int colour) {
        for (char ch : pieces) {
            switch (ch) {
                case 'N': ++m.count[colour][Knight]; break;
                case 'B': ++m.count[colour][Bishop]; break;
                case 'R': ++m.count[colour][Rook]; break;
                case 'Q': ++m.count[colour][Queen]; break;
                // Any letter other than N, B, R and Q fails the test without stopping it,
                // including 'P' and 'K'. Pawns are passed as counts, never as letters.
                default: ADD_FAILURE() << "bad piece letter " << ch;
            }
        }
    };
    add(white, White);
    add(black, Black);
    // Pawn counts are assigned, not added, so they do not depend on the piece strings.
    m.count[White][Pawn] = whitePawns;
    m.count[Black][Pawn] = blackPawns;
    return m;
}

// Builds the colour-swapped distribution by exchanging the two sides' counts of each type from
// Pawn through Queen.
MaterialCounts swapColours(const MaterialCounts& m) {
    MaterialCounts s{};
    for (int type = Pawn; type <= Queen; ++type) {
        s.count[White][type] = m.count[Black][type];
        s.count[Black][type] = m.count[White][type];
    }
    return s;
}

// Swaps the white-small and black-small flags when exactly one of them is set, and leaves them as
// they are when both or neither are set. The arithmetic treats these two flags as the two lowest
// bits, and keeps every higher flag, such as the bishop flags, unchanged. For example, WhiteSmall
// with WrongBishop becomes BlackSmall with WrongBishop.
std::uint8_t mirrorFlags(std::uint8_t flags) {
    std::uint8_t small = flags & (MaterialWhiteSmall | MaterialBlackSmall);
    std::uint8_t swapped = std::uint8_t((small == MaterialWhiteSmall || small == MaterialBlackSmall) ? small ^ 3 : small);
    return std::uint8_t((flags & ~3) | swapped);
}

// Material in 1/32 centipawn as the evaluation forms it: bal * 3200 + score.
int materialOf(MaterialEntry e, const MaterialCounts& m) { return materialBalance(m) * 3200 + materialScore(e); }

// Fields are filled in argument order, importance first and then the six option weights, on top of
// a default-constructed parameter set.
MaterialParameters options(int importance, int minorVsPawns, int rookVsPawns, int rookVsMinor, int twoMinorsVsRook,
                           int threeMinorsVsQueen, int twoRooksVsQueen) {
    MaterialParameters p;
    p.importance = importance;
    p.minorVsPawns = minorVsPawns;
    p.rookVsPawns = rookVsPawns;
    p.rookVsMinor = rookVsMinor;
    p.twoMinorsVsRook = twoMinorsVsRook;
    p.threeMinorsVsQueen = threeMinorsVsQueen;
    p.twoRooksVsQueen = twoRooksVsQueen;
    return p;
}

// Each test starts from a table built with default parameters. TearDown frees the table and
// restores the default parameters, so a test that rebuilt with other options leaves nothing behind
// for the next one.
class MaterialTable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rebuildWith(params));
    }
    void TearDown() override {
        freeMaterialTable();
        setMaterialParameters(MaterialParameters{});
    }
    // The parameters are set before the rebuild because the build reads the parameters in use. The
    // rebuild recomputes the entries even when a table already exists.
    static bool rebuildWith(const MaterialParameters& p) {
        setMaterialParameters(p);
        return rebuildMaterialTable();
    }
    // Reads the global table by the distribution's index, so it is valid only while a table is
    // built.
    static MaterialEntry entry(const MaterialCounts& m) { return materialTable[materialIndex(m)]; }
    MaterialParameters params;  // the table's, all 0 unless a test builds it again
};

// Base values the data must hold, by equal pawn counts 0..8 a side.
struct BaseValueCase {
    const char* name;
    const char* white;
    const char* black;
    // The expected imbalanceModel value for each equal pawn count, indexed by the number of pawns
    // each side has, 0 through 8.
    int base[9];
};
// Values are in 1/32 centipawn. The all-pieces row is 0 at every pawn count because both sides
// hold the same material.
const BaseValueCase baseValueCases[] = {
    {"all pieces", "QRRBBNN", "QRRBBNN", {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"bishop pair against bishop and knight", "QRRBB", "QRRBN",
     {1535, 1445, 1355, 1265, 1175, 1085, 995, 905, 815}},
    {"two bishops against two knights", "BB", "NN", {329, 1229, 2279, 2099, 1919, 1739, 1559, 1379, 1199}},
    {"rook against bishop", "R", "B", {-5925, 178, 162, 146, 130, 114, 98, 82, 67}},
    {"rook against knight", "R", "N", {-5857, 631, 524, 419, 313, 206, 101, -5, -111}},
    {"queen against rook", "Q", "R", {-1486, -1473, -1459, -1446, -1433, -1419, -1407, -1393, -1380}},
};

// The table score adds the balance term to the model value, 199 per unit of balance with default
// importance. Swapping colours must negate both parts at every pawn count.
TEST_F(MaterialTable, HoldsTheKnownBaseValuesForBothColours) {
    for (const BaseValueCase& q : baseValueCases) {
        for (int n = 0; n <= 8; ++n) {
            MaterialCounts m = dist(q.white, n, q.black, n);
            int bal = materialBalance(m);
            EXPECT_EQ(imbalanceModel(m), q.base[n]) << q.name << ", pawns " << n;
            EXPECT_EQ(materialScore(entry(m)), q.base[n] + 199 * bal) << q.name << ", pawns " << n;
            MaterialCounts s = swapColours(m);
            EXPECT_EQ(materialScore(entry(s)), -q.base[n] - 199 * bal) << q.name << " swapped, pawns " << n;
        }
    }
}

TEST_F(MaterialTable, PawnValuesWithAllPiecesAndWithoutPieces) {
    for (int wP = 0; wP <= 8; ++wP) {
        for (int bP = 0; bP <= 8; ++bP) {
            // With every piece on the board, each pawn of difference moves the model by -804
            // whatever the counts. With pawns only, each side's term is divided separately with
            // integer division: one White pawn against none gives 0 - 247 = -247.
            EXPECT_EQ(imbalanceModel(dist("QRRBBNN", wP, "QRRBBNN", bP)), -804 * (wP - bP)) << wP << " " << bP;
            // Pawns only: b = 0, a = 988, d = -988.
            EXPECT_EQ(imbalanceModel(dist("", wP, "", bP)), 988 * bP / 4 - 988 * wP / 4) << wP << " " << bP;
        }
    }
    // An extra pawn with all pieces: 3200 + 199 - 804.
    MaterialCounts up = dist("QRRBBNN", 5, "QRRBBNN", 4);
    MaterialCounts even = dist("QRRBBNN", 4, "QRRBBNN", 4);
    // One extra pawn raises the balance by one, which gives 3200 for the pawn itself, 199 from the
    // balance term and -804 from the model.
    EXPECT_EQ(materialOf(entry(up), up) - materialOf(entry(even), even), 3200 + 199 - 804);
}

// The model value cancels the piece exactly. A lone minor is 3 balance units, so 3 * 3200 +
// (-10197 + 199 * 3) = 9600 - 9600 = 0, and the colour-swapped distribution also comes to 0.
TEST_F(MaterialTable, LoneMinorWithoutPawnsIsWorthNothing) {
    for (const char* piece : {"N", "B"}) {
        MaterialCounts m = dist(piece, 0, "", 0);
        EXPECT_EQ(imbalanceModel(m), -10197) << piece;
        EXPECT_EQ(materialOf(entry(m), m), 0) << piece;
        MaterialCounts s = swapColours(m);
        EXPECT_EQ(materialOf(entry(s), s), 0) << piece;
    }
}

// The base table the build fills through grids, records and the linear model
// with correction rows equals the model for every configuration.
TEST(MaterialData, ThreeFormsReproduceTheModelExactly) {
    // Every imbalance configuration is covered by exactly one of the three forms, each form is
    // used at least once, and there is more than one correction row.
    ImbalanceDataShape shape = imbalanceDataShape();
    EXPECT_GT(shape.grids, 0);
    EXPECT_GT(shape.records, 0);
    EXPECT_GT(shape.linear, 0);
    EXPECT_EQ(shape.grids + shape.records + shape.linear, ImbalanceConfigs);
    EXPECT_GT(shape.correctionRows, 1);

    // The build fills a zeroed scratch buffer of ImbalanceScratch values. Only slots that some
    // distribution maps to are compared.
    std::vector<std::int16_t> base(ImbalanceScratch, 0);
    ASSERT_TRUE(fillBaseImbalance(base.data()));
    int mismatches = 0;
    for (int index = 0; index < MaterialIndexCount; ++index) {
        MaterialCounts m = materialCountsOfIndex(index);
        int i = imbalanceIndex(m);
        // A negative index means this distribution has no base-table slot, so there is nothing to
        // compare.
        if (i < 0) continue;
        ASSERT_LT(i, ImbalanceValues);
        // Every mismatch is counted, but only the first five are reported.
        if (base[i] != imbalanceModel(m) && ++mismatches <= 5)
            ADD_FAILURE() << "index " << index << ": table " << base[i] << ", model " << imbalanceModel(m);
    }
    EXPECT_EQ(mismatches, 0);
}

// For every table index, the colour-swapped distribution must have the negated score, the same
// phase and the mirrored small flags. An ASSERT failure ends only this helper, not the calling
// test.
void expectAntisymmetricTable() {
    for (int index = 0; index < MaterialIndexCount; ++index) {
        MaterialCounts m = materialCountsOfIndex(index);
        MaterialEntry e = materialTable[index];
        MaterialEntry s = materialTable[materialIndex(swapColours(m))];
        ASSERT_EQ(materialScore(s), -materialScore(e)) << "index " << index;
        ASSERT_EQ(materialPhase(s), materialPhase(e)) << "index " << index;
        ASSERT_EQ(materialFlags(s), mirrorFlags(materialFlags(e))) << "index " << index;
    }
}

TEST_F(MaterialTable, IsAntisymmetricWithDefaultOptions) { expectAntisymmetricTable(); }

TEST_F(MaterialTable, IsAntisymmetricWithOptionsSet) {
    // Every option gets a nonzero value, some of them negative, so the antisymmetry is checked
    // with each option term active.
    params = options(37, -55, 80, 30, -100, 64, -60);
    ASSERT_TRUE(rebuildWith(params));
    expectAntisymmetricTable();
}

// Compares every slot against the fixture's default parameters, the same ones SetUp built the
// table with.
TEST_F(MaterialTable, EntriesMatchTheSingleEntryComputation) {
    for (int index = 0; index < MaterialIndexCount; ++index)
        ASSERT_EQ(materialTable[index], tableMaterialEntry(materialCountsOfIndex(index), params)) << index;
}

TEST_F(MaterialTable, Phase) {
    struct Case {
        const char* white;
        const char* black;
        int phase;
    };
    const Case cases[] = {
        {"QRRBBNN", "QRRBBNN", 64}, {"", "", 0},     {"Q", "R", 15},
        {"BN", "", 6},              {"QQ", "QQ", 40}, {"QQRRBBNN", "QQRRBBNN", 84},
    };
    // The cases fit a phase of 3 per minor, 5 per rook and 10 per queen, summed over both sides
    // with no cap. All pieces give 2 * (10 + 10 + 6 + 6) = 64, and two extra queens bring that to
    // 84. The pawn counts are held at 3 and 5.
    for (const Case& c : cases) {
        MaterialCounts m = dist(c.white, 3, c.black, 5);
        EXPECT_EQ(materialPhase(entry(m)), c.phase) << c.white << " v " << c.black;
    }
}

TEST_F(MaterialTable, Flags) {
    struct Case {
        const char* white;
        int whitePawns;
        const char* black;
        int blackPawns;
        std::uint8_t flags;
    };
    constexpr std::uint8_t Small = MaterialWhiteSmall | MaterialBlackSmall;
    const Case cases[] = {
        // Bishop (and pawns) against pawns: wrong-bishop armed when the bishop's side is ahead.
        {"B", 1, "", 0, Small | MaterialWrongBishop},
        {"B", 2, "", 3, Small | MaterialWrongBishop},
        // A lone bishop without pawns is worth nothing here, so it is not ahead.
        {"B", 0, "", 2, Small},
        {"B", 0, "", 5, Small},
        {"", 1, "B", 2, Small | MaterialWrongBishop},
        // Bishop against bishop: opposite-bishop armed whatever the pawns,
        // wrong-bishop for the side the score favours when it is not 0.
        {"B", 0, "B", 0, Small | MaterialOppositeBishops},
        {"B", 4, "B", 4, Small | MaterialOppositeBishops},
        {"B", 3, "B", 1, Small | MaterialOppositeBishops | MaterialWrongBishop},
        {"B", 1, "B", 3, Small | MaterialOppositeBishops | MaterialWrongBishop},
        // A knight beside the bishop disarms both.
        {"BN", 1, "B", 0, Small},
        // Small material: 3 * minors + 5 * (rooks + 2 * queens) <= 15.
        {"RB", 0, "Q", 0, Small},
        {"QR", 2, "QR", 2, Small},
        {"QRB", 2, "Q", 2, MaterialBlackSmall},
        {"Q", 2, "RRBN", 2, MaterialWhiteSmall},
        {"RRBB", 2, "RRBN", 2, 0},
        {"BBNN", 2, "RRNN", 2, MaterialWhiteSmall},
    };
    // Under the small-material rule, "QRB" is 3 + 5 * 3 = 18 and so not small, while "Q" is 10, so
    // only Black is small. Likewise "BBNN" is 12 and "RRNN" is 16, so only White is small.
    for (const Case& c : cases) {
        MaterialCounts m = dist(c.white, c.whitePawns, c.black, c.blackPawns);
        EXPECT_EQ(materialFlags(entry(m)), c.flags)
            << c.white << c.whitePawns << " v " << c.black << c.blackPawns;
    }
}

// The cases fit 199 + 3.2 * importance truncated toward zero: -62 gives 0.6 and so 0, and -63
// gives -2.6 and so -2.
TEST(MaterialBalanceFactor, FollowsImportance) {
    struct Case {
        int importance;
        int factor;
    };
    const Case cases[] = {{0, 199}, {100, 519}, {-100, -121}, {-62, 0}, {-63, -2}, {50, 359}};
    for (const Case& c : cases) EXPECT_EQ(materialBalanceFactor(c.importance), c.factor) << c.importance;
}

// Only the balance term follows importance, because the model value does not depend on the
// parameters. At -62 the factor is 0, so the score is the model value alone.
TEST_F(MaterialTable, ImportanceScalesTheBalanceTerm) {
    MaterialCounts m = dist("R", 3, "N", 2);  // bal = 3
    int base = imbalanceModel(m);
    struct Case {
        int importance;
        int score;
    };
    const Case cases[] = {{0, base + 199 * 3}, {-62, base}, {-100, base - 121 * 3}, {100, base + 519 * 3}};
    for (const Case& c : cases) {
        params.importance = c.importance;
        ASSERT_TRUE(rebuildWith(params));
        EXPECT_EQ(materialScore(entry(m)), c.score) << c.importance;
    }
}

// Each option moves exactly the distributions of its row of the option table.
TEST_F(MaterialTable, OptionTerms) {
    struct Case {
        const char* name;
        // A pointer to member lets one loop set whichever option a case names.
        std::int32_t MaterialParameters::*option;
        int value;
        const char* white;
        const char* black;
        // The expected change in 1/32 centipawn, 32 times the option value for each exchange of
        // that kind. Its sign depends on which side holds the exchange, and a distribution with no
        // such exchange gives 0.
        int term;
    };
    const Case cases[] = {
        {"rook for pawns", &MaterialParameters::rookVsPawns, 40, "RN", "N", 40 * 32},
        {"two rooks against pawns", &MaterialParameters::rookVsPawns, 40, "", "RR", -40 * 2 * 32},
        {"queen for rook", &MaterialParameters::rookVsPawns, 40, "Q", "R", 40 * 32},
        {"two rooks against queen", &MaterialParameters::twoRooksVsQueen, -60, "RR", "Q", 60 * 32},
        {"two rooks against queen ignores rooks only", &MaterialParameters::twoRooksVsQueen, -60, "R", "R", 0},
        {"minor for pawns", &MaterialParameters::minorVsPawns, 25, "BN", "B", 25 * 32},
        {"two minors for pawns", &MaterialParameters::minorVsPawns, 25, "R", "RNN", -25 * 2 * 32},
        {"rook against knight", &MaterialParameters::rookVsMinor, 30, "R", "N", 960},
        {"knight against rook", &MaterialParameters::rookVsMinor, 30, "N", "R", -960},
        {"two minors against rook", &MaterialParameters::twoMinorsVsRook, -100, "BN", "R", -100 * 32},
        {"rook against two minors", &MaterialParameters::twoMinorsVsRook, -100, "RR", "RBB", 100 * 32},
        {"three minors against queen", &MaterialParameters::threeMinorsVsQueen, 64, "BBN", "Q", 64 * 32},
        {"queen against three minors", &MaterialParameters::threeMinorsVsQueen, 64, "QR", "RBNN", -64 * 32},
        {"three minors against two rooks", &MaterialParameters::threeMinorsVsQueen, 64, "BBN", "RR", 64 * 32},
        {"three minors and queen against two queens", &MaterialParameters::threeMinorsVsQueen, 64, "QBBN", "QQ", 0},
        {"rook and pawns against two minors is no exchange", &MaterialParameters::rookVsMinor, 30, "R", "BN", 0},
    };
    for (const Case& c : cases) {
        // The eight pawns are split between the sides in three ways, so the term must come out the
        // same at every pawn split.
        const int pawnCounts[] = {0, 3, 8};
        int before[3];
        // Parameters are reset for each case because the previous case left its option set. The
        // baseline comes from tableMaterialEntry with the defaults, so it needs no rebuild.
        params = MaterialParameters{};
        for (int i = 0; i < 3; ++i)
            before[i] =
                materialScore(tableMaterialEntry(dist(c.white, pawnCounts[i], c.black, 8 - pawnCounts[i]), params));
        // The table is rebuilt with the option only after the baseline is taken, so the difference
        // from the baseline is the option's effect alone.
        params.*c.option = c.value;
        ASSERT_TRUE(rebuildWith(params));
        for (int i = 0; i < 3; ++i) {
            MaterialCounts m = dist(c.white, pawnCounts[i], c.black, 8 - pawnCounts[i]);
            EXPECT_EQ(materialOptionTerm(m, params), c.term) << c.name;
            EXPECT_EQ(materialScore(entry(m)) - before[i], c.term) << c.name << ", White pawns " << pawnCounts[i];
        }
    }
}

// A second queen must be worth more than a rook beside the queen, but less than two rooks plus a
// pawn (3200). Its table score still follows the model plus the default balance term.
TEST_F(MaterialTable, TwoQueensHaveTheirOwnValue) {
    for (int pawns = 0; pawns <= 8; ++pawns) {
        MaterialCounts twoQueens = dist("QQ", pawns, "Q", pawns);
        MaterialCounts queenRook = dist("QR", pawns, "Q", pawns);
        MaterialCounts queenTwoRooks = dist("QRR", pawns, "Q", pawns);
        int second = materialOf(entry(twoQueens), twoQueens);
        EXPECT_GT(second, materialOf(entry(queenRook), queenRook)) << pawns;
        EXPECT_LT(second, materialOf(entry(queenTwoRooks), queenTwoRooks) + 3200) << pawns;
        EXPECT_EQ(materialScore(entry(twoQueens)), imbalanceModel(twoQueens) + 199 * materialBalance(twoQueens));
    }
}

// Judgements a strong player makes about material, checked on the table.
TEST_F(MaterialTable, ImbalancesAStrongPlayerAccepts) {
    // Dividing by 32 truncates toward zero, so the bounds below are in whole centipawns.
    auto material = [&](const char* white, int wP, const char* black, int bP) {
        MaterialCounts m = dist(white, wP, black, bP);
        return materialOf(entry(m), m) / 32;  // centipawns
    };
    for (int pawns = 1; pawns <= 7; ++pawns) {
        // Knights gain and rooks lose as pawns are added.
        EXPECT_GT(material("RN", pawns + 1, "RB", pawns + 1), material("RN", pawns, "RB", pawns)) << pawns;
        EXPECT_LT(material("R", pawns + 1, "N", pawns + 1), material("R", pawns, "N", pawns)) << pawns;
        // The bishop pair is worth something at every pawn count.
        EXPECT_GT(material("QRRBBN", pawns, "QRRBNN", pawns), 20) << pawns;
    }
    // Redundancy of majors: two rooks are worth less than twice one rook.
    EXPECT_LT(material("QRR", 4, "Q", 4), 2 * material("QR", 4, "Q", 4));
    // Middle game: a minor piece is clearly better than three pawns; in a
    // pawn ending with one minor left it is about even.
    EXPECT_LT(material("QRRBBN", 8, "QRRBBNN", 5), -50);
    int minorEnding = material("", 7, "N", 4);
    EXPECT_GT(minorEnding, -60);
    EXPECT_LT(minorEnding, 20);
    // The exchange is worth about two pawns; two minors about a rook and a pawn.
    int exchange = material("QRRBN", 6, "QRBNN", 6);
    EXPECT_GT(exchange, 150);
    EXPECT_LT(exchange, 250);
    int twoMinors = material("QRBBNN", 6, "QRRBN", 7);
    EXPECT_GT(twoMinors, 0);
    EXPECT_LT(twoMinors, 120);
    // A queen against two rooks is close to even; against three minors too.
    EXPECT_LT(std::abs(material("Q", 4, "RR", 4)), 80);
    EXPECT_LT(std::abs(material("QRR", 6, "RRBBN", 6)), 80);
    // A rook against a minor without pawns, or a minor against nothing, is drawish.
    EXPECT_LT(material("R", 0, "B", 0), 40);
    EXPECT_EQ(material("NN", 0, "", 0), 0);
}

// The order matters. A build after freeing creates the table silently, and a second build keeps
// the same storage and the marker written into slot 0. Only a rebuild recomputes the slot, and
// freeing sets the pointer to null.
TEST_F(MaterialTable, BuildPrintsNothingAndKeepsAnExistingTable) {
    freeMaterialTable();
    CapturedOutput output;
    ASSERT_TRUE(buildMaterialTable());
    EXPECT_EQ(output.take(), "");
    MaterialEntry* first = materialTable;
    materialTable[0] = 12345;
    ASSERT_TRUE(buildMaterialTable());
    EXPECT_EQ(materialTable, first);
    EXPECT_EQ(materialTable[0], 12345u);
    ASSERT_TRUE(rebuildMaterialTable());
    EXPECT_NE(materialTable[0], 12345u);
    freeMaterialTable();
    EXPECT_EQ(materialTable, nullptr);
}

// Distributions beyond two of a piece, computed on the spot.
TEST(MaterialOnTheSpot, ScoresPhaseAndFlags) {
    // Uses default parameters. These distributions have three of a piece, so they are computed
    // with computeMaterialEntry directly, outside the table.
    const MaterialParameters params;
    struct Case {
        const char* name;
        const char* white;
        int whitePawns;
        const char* black;
        int blackPawns;
        int score;
        int phase;
        std::uint8_t flags;
    };
    const Case cases[] = {
        // dMin 3, dMaj -1 -> 128; phase 14 -> scale 128: 64 * 32 + 199 * 3.
        {"three knights against rook", "NNN", 2, "R", 3, 2048 + 597, 14, MaterialBlackSmall},
        // dMin 3, dMaj -1 -> 128; phase 24, the first above the flat part ->
        // scale 144: 72 * 32 + 199 * 4.
        {"three knights and rook against two rooks", "NNNR", 0, "RR", 0, 2304 + 796, 24, MaterialBlackSmall},
        // dMin 0, dMaj 2 -> 256; phase 50 -> scale 247: 247 * 32 + 199 * 10.
        {"three queens against queen and two rooks", "QQQ", 0, "QRR", 0, 7904 + 1990, 50, 0},
        // Phase 84 scales the adjustment to 0.
        {"three queens and all pieces", "QQQRRBBNN", 4, "QRRBBNN", 4, 199 * 20, 84, 0},
        // dMin -2, dMaj 1 -> -128; phase 17: -64 * 32 - 199 * 3.
        {"rook and bishop against three knights", "RB", 0, "NNN", 2, -2048 - 597, 17,
         MaterialBlackSmall},
        // dMin 1, dMaj 0, White has a rook, bal 4 > 0 with White pawns -> 128;
        // phase 25 -> scale 158: 79 * 32 + 199 * 4.
        {"extra minor with a rook", "NNNR", 1, "RNB", 0, 2528 + 796, 25, MaterialBlackSmall},
        // The same without the White pawn: 0.
        {"extra minor without pawns", "NNNR", 0, "RNB", 0, 199 * 3, 25, MaterialBlackSmall},
        // dMaj 0 and White has no rook or queen: 0 (whatever Black has).
        {"three knights against two", "NNN", 1, "NN", 0, 199 * 4, 15, MaterialBlackSmall},
        // Three bishops against a bishop never arm the bishop recognisers.
        {"three bishops against bishop", "BBB", 2, "B", 1, 199 * 7, 12, MaterialBlackSmall},
        // dMin 0, dMaj 0, queens differ: 64 * (wQ - bQ); phase 38 -> scale 234:
        // 234 * 64 / 256 = 58.5, truncated toward zero on both sides.
        {"queen against two rooks, knights", "QNNN", 0, "RRNNN", 0, 58 * 32, 38, 0},
        {"two rooks against queen, knights", "RRNNN", 0, "QNNN", 0, -58 * 32, 38, 0},
    };
    // Per the case comments, each score is the adjustment scaled by the phase scale over 256,
    // times 32, plus 199 per balance unit.
    for (const Case& c : cases) {
        MaterialCounts m = dist(c.white, c.whitePawns, c.black, c.blackPawns);
        MaterialEntry e = computeMaterialEntry(m, params);
        EXPECT_EQ(materialScore(e), c.score) << c.name;
        EXPECT_EQ(materialPhase(e), c.phase) << c.name;
        EXPECT_EQ(materialFlags(e), c.flags) << c.name;
    }
}

// The score would be 75 * 519 = 38925, which is more than 32767, so it is clamped to 32767. With
// colours swapped it is clamped to -32767 instead of wrapping to the opposite sign.
TEST(MaterialOnTheSpot, SaturatesInsteadOfWrapping) {
    const MaterialParameters params = options(100, 0, 0, 0, 0, 0, 0);
    MaterialCounts m = dist("QQQQQRRBBNN", 3, "", 0);  // bal 75, k 519
    EXPECT_EQ(materialScore(computeMaterialEntry(m, params)), 32767);
    EXPECT_EQ(materialScore(computeMaterialEntry(swapColours(m), params)), -32767);
}

// Adds a heap-allocated position set from a FEN string. The table itself comes from the inherited
// SetUp.
class MaterialProbe : public MaterialTable {
protected:
    void set(const char* fen) {
        ASSERT_TRUE(setPositionFromFenOn(*pos, fen)) << fen;
    }
    std::unique_ptr<Position> pos = std::make_unique<Position>();
};

TEST_F(MaterialProbe, ReadsTheTableUpToTwoOfAPiece) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
        "k7/8/8/8/8/8/P7/2B1K3 w - - 0 1",
        "4k3/8/8/8/8/8/8/4K3 b - - 0 1",
        "1q2k1q1/pp4pp/8/8/8/8/3R4/R3K3 w - - 0 1",  // two Black queens
    };
    for (const char* fen : fens) {
        set(fen);
        MaterialCounts m = materialCountsOf(*pos);
        // The low 24 bits of the material key are the table index, and the balance is read from
        // the key as well, so the probe does not count pieces.
        EXPECT_EQ(pos->materialKey & 0xFFFFFF, materialIndex(m)) << fen;
        EXPECT_EQ(materialBalanceOf(pos->materialKey), materialBalance(m)) << fen;
        EXPECT_EQ(materialProbe(*pos), materialTable[materialIndex(m)]) << fen;
    }
    set(fens[0]);
    // The start position has score 0, phase 64 and no flags.
    EXPECT_EQ(materialProbe(*pos), makeMaterialEntry(0, 64, 0));
    materialTable[pos->materialKey & 0xFFFFFF] = 0x01020304;  // the probe reads, never recomputes
    EXPECT_EQ(materialProbe(*pos), 0x01020304u);
}

TEST_F(MaterialProbe, ComputesOnTheSpotBeyondTwoOfAPiece) {
    const char* fens[] = {
        "4k3/8/8/8/8/8/PP6/NNN1K3 w - - 0 1",
        "2b1k3/pp6/8/8/8/8/8/BBB1K3 b - - 0 1",
        "r3k3/8/8/8/8/8/8/R1R1K2R w - - 0 1",
        "4k3/8/8/8/8/8/8/qqq1K3 w - - 0 1",
    };
    for (const char* fen : fens) {
        set(fen);
        MaterialEntry e = materialProbe(*pos);
        // Distributions with three of a piece match computeMaterialEntry for the fixture's
        // parameters, and the bishop flags stay clear even with three bishops.
        EXPECT_EQ(e, computeMaterialEntry(materialCountsOf(*pos), params)) << fen;
        EXPECT_EQ(materialFlags(e) & (MaterialWrongBishop | MaterialOppositeBishops), 0) << fen;
    }
}

// The entries computed on the spot follow the parameters in use at once; the
// table's entries wait for its next build.
TEST_F(MaterialProbe, OnTheSpotEntriesFollowTheParametersInUse) {
    set("4k3/8/8/8/8/8/PP6/NNN1K3 w - - 0 1");  // bal 11
    const MaterialCounts m = materialCountsOf(*pos);
    const MaterialEntry before = materialProbe(*pos);
    std::unique_ptr<Position> inTable = std::make_unique<Position>();
    ASSERT_TRUE(setPositionFromFenOn(*inTable, "4k3/8/8/8/8/8/PP6/NN2K3 w - - 0 1"));
    const MaterialEntry tableBefore = materialProbe(*inTable);
    params.importance = 100;
    // Importance 100 raises the factor from 199 to 519. The three-knight entry, with balance 9 + 2
    // = 11, moves by 320 * 11 at once. The two-knight table entry, with balance 8, keeps its old
    // value until the rebuild.
    setMaterialParameters(params);
    EXPECT_EQ(materialProbe(*pos), computeMaterialEntry(m, params));
    EXPECT_EQ(materialScore(materialProbe(*pos)) - materialScore(before), (519 - 199) * 11);
    EXPECT_EQ(materialProbe(*inTable), tableBefore);
    ASSERT_TRUE(rebuildMaterialTable());
    EXPECT_EQ(materialScore(materialProbe(*inTable)) - materialScore(tableBefore), (519 - 199) * 8);
}

}  // namespace
