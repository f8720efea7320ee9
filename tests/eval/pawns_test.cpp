// SPDX-License-Identifier: GPL-3.0-or-later
// Pawn structure, pawn hash, passed pawns, connected passers and the pawn
// race. Values in 1/64 centipawn, White's view.
#include <gtest/gtest.h>

#include "eval/pawns.h"
#include "eval_support.h"

namespace {

using evaltest::Board;

Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

PawnEntry structureOf(const Position& pos) {
    PawnEntry entry{};
    evaluatePawnStructure(pos, entry);
    return entry;
}

// A frame with empty accumulators, for the passed-pawn terms alone.
struct PassedRun {
    PawnEntry entry{};
    EvalFrame frame{0, 0, 0, entry, 0, {0, 0}, {0, 0}, {NoSquare, NoSquare}, {RaceNone, RaceNone}, 0};
    explicit PassedRun(const Position& pos) {
        evaluatePawnStructure(pos, entry);
        evaluatePassedPawns(pos, entry, frame);
    }
};

TEST(PawnSquareTables, EntriesByRankAndMirroredFiles) {
    struct Case {
        const char* square;
        int mg, eg;
    } cases[] = {
        {"a1", 0, 0},      {"a2", -768, 576}, {"b2", -384, 192}, {"d2", -384, -192}, {"e2", -384, -192},
        {"h2", -768, 576}, {"d4", 640, 64},   {"e5", 768, 192},  {"c3", 0, 128},     {"f6", 0, 512},
        {"g7", -384, 832}, {"h7", -128, 1216}, {"d8", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pawnSquareMg[sq(c.square)], c.mg) << c.square;
        EXPECT_EQ(pawnSquareEg[sq(c.square)], c.eg) << c.square;
    }
}

TEST(PawnStructure, PenaltiesAndBonusesOfKnownStructures) {
    struct Case {
        const char* fen;
        const char* what;
        int mg, eg;
        unsigned passedWhite, passedBlack;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", "no pawns", 0, 0, 0, 0},
        // e2, e4: both isolated and doubled; e4 open (-1846), e2 behind e4 (-158).
        {"4k3/8/8/8/4P3/8/4P3/4K3 w - -", "isolated doubled", -384 + 640 - 1846 - 158,
         -192 + 64 - 2 * 648 - 2 * 316, 0x10, 0},
        // e4 backward (d6 guards e5), f5 passed; d6 isolated and open.
        {"4k3/8/3p4/5P2/4P3/8/8/4K3 w - -", "backward two ahead", (640 + 0 - 1744) - (128 - 1846),
         (64 + 384 - 594) - (-64 - 648), 0x20, 0},
        // e3 backward: f6 three ranks ahead and no own pawn on rank 4 beside it.
        {"4k3/8/5p2/3P4/8/4P3/8/4K3 w - -", "backward three ahead", (128 - 1744 + 768) - (-1846),
         (-64 - 594 + 192) - (128 - 648), 0x08, 0},
        // The same with d4 instead of d5: d4 covers the advance, e3 is fine.
        {"4k3/8/5p2/8/3P4/4P3/8/4K3 w - -", "covered advance", (128 + 640) - (-1846), (-64 + 64) - (128 - 648),
         0x08, 0},
        // c4 open, one supporter (b3) against one sentry (d6): candidate.
        {"4k3/8/3p4/8/2P5/1P6/8/4K3 w - -", "candidate", (0 + 764 - 384) - (128 - 1846),
         (256 + 362 + 320) - (-64 - 648), 0x02, 0},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        const PawnEntry e = structureOf(*b);
        EXPECT_EQ(e.pawnMg, c.mg) << c.what;
        EXPECT_EQ(e.pawnEg, c.eg) << c.what;
        EXPECT_EQ(e.passedFiles[White], c.passedWhite) << c.what;
        EXPECT_EQ(e.passedFiles[Black], c.passedBlack) << c.what;
    }
}

TEST(PawnStructure, FileMasksAndScales) {
    struct Case {
        const char* fen;
        unsigned maskWhite, maskBlack;
        int scaleWhite, scaleBlack;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", 0, 0, 208, 208},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", 0x10, 0, 160, 208},
        {"4k3/8/8/8/8/8/P6P/4K3 w - -", 0x81, 0, 80, 208},
        {"4k3/ppp5/8/8/8/8/PPPP4/4K3 w - -", 0x0F, 0x07, 64, 96},
        {"4k3/p3p3/8/8/8/8/P1P1P1PP/4K3 w - -", 0xD5, 0x11, 0, 104},
        {"4k3/pp6/8/8/8/8/PPP2P1P/4K3 w - -", 0xA7, 0x03, 0, 128},
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        const PawnEntry e = structureOf(*b);
        EXPECT_EQ(e.pawnFileMask[White], c.maskWhite) << c.fen;
        EXPECT_EQ(e.pawnFileMask[Black], c.maskBlack) << c.fen;
        EXPECT_EQ(e.pawnScale[White], c.scaleWhite) << c.fen;
        EXPECT_EQ(e.pawnScale[Black], c.scaleBlack) << c.fen;
    }
}

TEST(PawnHash, SideToMoveSharesTheEntry) {
    Board white("r3k2r/pp3ppp/2p5/3pP3/8/2P5/PP3PPP/R3K2R w KQkq -");
    Board black("r3k2r/pp3ppp/2p5/3pP3/8/2P5/PP3PPP/R3K2R b KQkq -");
    EXPECT_EQ(white->pawnKey, black->pawnKey);
    EXPECT_EQ(&probePawnEntry(*white), &probePawnEntry(*black));
}

TEST(PawnHash, HitMatchesFreshComputationAndMissResetsShelter) {
    Board b("r1bq1rk1/pp2nppp/2n1p3/3pP3/2pP4/P1P2N2/2P2PPP/R1BQKB1R w KQ -");
    clearPawnTables();
    PawnEntry& entry = probePawnEntry(*b);
    EXPECT_EQ(entry.pawnKey, b->pawnKey);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entry.shelterWhite[i], 0xFFFF);
        EXPECT_EQ(entry.shelterBlack[i], 0xFFFF);
    }
    const PawnEntry fresh = structureOf(*b);
    entry.shelterWhite[0] = 1234;  // as if the king terms had filled it
    PawnEntry& again = probePawnEntry(*b);
    EXPECT_EQ(&again, &entry);
    EXPECT_EQ(again.shelterWhite[0], 1234);  // a hit keeps the cache
    EXPECT_EQ(again.pawnMg, fresh.pawnMg);
    EXPECT_EQ(again.pawnEg, fresh.pawnEg);
    EXPECT_EQ(again.passedFiles[0], fresh.passedFiles[0]);
    EXPECT_EQ(again.passedFiles[1], fresh.passedFiles[1]);
    EXPECT_EQ(again.pawnScale[0], fresh.pawnScale[0]);
    EXPECT_EQ(again.pawnScale[1], fresh.pawnScale[1]);

    // Another structure in the same slot replaces the entry and its cache.
    again.pawnKey ^= 0x1234500000000ULL;  // a different key with the same index
    PawnEntry& replaced = probePawnEntry(*b);
    EXPECT_EQ(replaced.pawnKey, b->pawnKey);
    EXPECT_EQ(replaced.shelterWhite[0], 0xFFFF);
    EXPECT_EQ(replaced.pawnMg, fresh.pawnMg);
}

TEST(PawnHash, TableIndexChoosesTheTable) {
    Board b("4k3/pp6/8/8/8/8/PPP5/4K3 w - -");
    clearPawnTables();
    PawnEntry& entry = probePawnEntry(*b, 3);
    EXPECT_EQ(&entry, &pawnTables[3][b->pawnKey & (PawnTableEntries - 1)]);
    EXPECT_NE(pawnTables[0][b->pawnKey & (PawnTableEntries - 1)].pawnKey, b->pawnKey);
}

// A full evaluation stores the pawn entry in the table its state names, and
// only there.
TEST(PawnHash, EvaluationUsesTheTableOfItsState) {
    Board b("4k3/pp6/8/8/8/8/PPP5/4K3 w - -");
    clearPawnTables();
    EvalState state;
    state.pawnTable = 2;
    ASSERT_EQ(evaluateBreakdown(*b, state).exit, EvalExit::Full);
    const U64 slot = b->pawnKey & (PawnTableEntries - 1);
    for (int table = 0; table < PawnTableCount; ++table)
        EXPECT_EQ(pawnTables[table][slot].pawnKey == b->pawnKey, table == 2) << "table " << table;
}

TEST(PassedPawns, FullTermsOfAPawnOnTheSeventh) {
    // b7 against a rook on c5: b8 free and safe; kings h8 and g1.
    Board b("7k/1P6/8/2r5/8/8/8/6K1 w - -");
    PassedRun run(*b);
    EXPECT_EQ(run.frame.mg, 9642);
    EXPECT_EQ(run.frame.eg, 4040 + 524 + 2622 + 2000 + 2590 * 6 - 1300 * 7);
}

TEST(PassedPawns, SafePathNeedsTheQueeningSquareCovered) {
    const int safe = PassedRun(*Board("7k/1P6/8/2r5/8/8/8/6K1 w - -")).frame.eg;
    struct Case {
        const char* fen;
        const char* what;
        int lost;
    } cases[] = {
        {"2r4k/1P6/8/8/8/8/8/6K1 w - -", "rook on c8 attacks b8", 2000},
        {"2r4k/1P6/8/8/8/8/8/1R4K1 w - -", "own rook behind the pawn does not cover b8", 2000},
        {"R1r4k/1P6/8/8/8/8/8/6K1 w - -", "own rook on a8 covers b8", 0},
        {"7k/1P6/8/8/8/8/8/2b3K1 w - -", "bishop on c1 does not see b8", 0},
        {"7k/1P6/8/8/8/8/8/6Kb w - -", "bishop on h1: the pawn on b7 stops the diagonal", 0},
        {"7k/1P6/3n4/8/8/8/8/6K1 w - -", "knight on d6 hits b7 and c8, not b8", 0},
        {"7k/1P1n4/8/8/8/8/8/6K1 w - -", "knight on d7 attacks b8", 2000},
    };
    for (const Case& c : cases) EXPECT_EQ(safe - PassedRun(*Board(c.fen)).frame.eg, c.lost) << c.what;
}

TEST(PassedPawns, ConnectedPassersAgainstALonePiece) {
    struct Case {
        const char* fen;
        const char* what;
        int bonus;
    } cases[] = {
        {"7k/8/PP6/8/8/8/7n/6K1 w - -", "level pair vs knight", ConnectedVsMinorLevel},
        {"7k/8/PP6/8/8/8/7n/6K1 b - -", "level pair vs knight, Black to move, king still far", ConnectedVsMinorLevel},
        {"7k/P7/1P6/8/8/8/7n/6K1 w - -", "staggered pair vs knight", ConnectedVsMinorStaggered},
        {"7k/1P6/P7/8/8/8/7n/6K1 w - -", "staggered the other way", ConnectedVsMinorStaggered},
        {"7k/8/PP6/8/8/8/7r/6K1 w - -", "level pair vs rook", ConnectedVsRook},
        {"7k/8/PP6/8/8/8/5b1n/6K1 w - -", "two minor pieces: no bonus", 0},
        {"8/2k5/PP6/8/8/8/7n/6K1 w - -", "king in front", 0},
        // Black king e7: three from b6, four from a6. The move decides.
        {"8/4k3/PP6/8/8/8/7n/6K1 w - -", "king just outside with White to move", ConnectedVsMinorLevel},
        {"8/4k3/PP6/8/8/8/7n/6K1 b - -", "king catches up with the move", 0},
        {"7k/8/P1P5/8/8/8/7n/6K1 w - -", "not adjacent", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(PassedRun(*Board(c.fen)).frame.sideToMoveEg, c.bonus) << c.what;
}

TEST(PassedPawns, ConnectedPassersMirrorForBlack) {
    EXPECT_EQ(PassedRun(*Board("6k1/7N/8/8/8/pp6/8/7K b - -")).frame.sideToMoveEg, -ConnectedVsMinorLevel);
    EXPECT_EQ(PassedRun(*Board("6k1/7R/8/8/8/pp6/8/7K b - -")).frame.sideToMoveEg, -ConnectedVsRook);
    EXPECT_EQ(PassedRun(*Board("6k1/7N/8/8/8/1p6/p7/7K b - -")).frame.sideToMoveEg, -ConnectedVsMinorStaggered);
}

// Race values and outcomes. Bonus is White's view in 1/64 centipawn.
TEST(PawnRace, ValuesAndOutcomes) {
    struct Case {
        const char* fen;
        const char* what;
        int raceWhite, raceBlack, bonus;
    } cases[] = {
        {"8/P7/8/8/8/8/8/K6k w - -", "a7 runs, king on h1", 1, RaceNone, RaceWinBonus},
        {"8/P7/8/8/8/8/8/K6k b - -", "a7 runs, Black to move", 1, RaceNone, RaceWinBonus},
        {"4k3/8/8/8/8/8/P7/4K3 w - -", "a2 inside the square", RaceNone, RaceNone, 0},
        {"5k2/8/8/8/P7/8/8/7K w - -", "a4 outside the square", 4, RaceNone, RaceWinBonus},
        {"5k2/8/8/8/P7/8/8/7K b - -", "a4, the king steps into the square", RaceNone, RaceNone, 0},
        // Both queen on consecutive plies; the first queen sees the second
        // along a8-h1 and takes it.
        {"7k/8/8/P7/7p/8/8/K7 w - -", "a5 against h4, White first", 3, 3, RaceWinBonus},
        {"7k/8/8/P7/7p/8/8/K7 b - -", "a5 against h4, Black first", 3, 3, -RaceWinBonus},
        // b8 and h1 share no line: one tempo ahead in a queen ending.
        {"7k/8/8/1P6/7p/8/8/K7 w - -", "b5 against h4, White first", 3, 3, RaceTempoBonus},
        {"7k/8/8/1P6/7p/8/8/K7 b - -", "b5 against h4, Black first", 3, 3, -RaceTempoBonus},
        // The line is there but the Black king on g1 retakes on h1.
        {"8/8/8/P7/7p/8/8/K5k1 w - -", "a5 against h4, the loser's king guards h1", 3, 3, 0},
        {"8/8/8/P7/7p/8/8/K5k1 b - -", "the same, Black first: a8 not guarded", 3, 3, -RaceWinBonus},
        // A blocked queen line gives only the tempo bonus.
        {"7k/8/8/P7/4P2p/8/8/K7 w - -", "a8-h1 blocked by the pawn on e4", 3, 3, RaceTempoBonus},
        // Two queens a full move apart: the first one is in time.
        {"7k/8/P7/8/7p/8/8/K7 b - -", "a6 against h4, Black to move", 2, 3, RaceWinBonus},
        // Two caught passers far apart count as the slower one's moves + 1;
        // side by side they count 16. The + 1 decides races against a runner
        // of equal speed.
        {"8/8/4k3/1P4P1/8/8/8/K7 b - -", "b5 and g5 against Ke6", 4, RaceNone, RaceWinBonus},
        {"8/8/4k3/1P4P1/8/8/8/K7 w - -", "the same, White to move", 4, RaceNone, RaceWinBonus},
        {"8/8/4k3/1P4P1/7p/8/8/K7 b - -", "pair (4) against h4 (3), Black first", 4, 3, -RaceWinBonus},
        {"8/8/4k3/1P4P1/8/7p/8/K7 b - -", "pair against h3 (2)", 4, 2, -RaceWinBonus},
        {"8/8/4k3/1P4P1/7p/8/8/K7 w - -", "pair (4) against h4 (3), White first", 4, 3, -RaceTempoBonus},
        {"8/8/4k3/1P2P3/8/8/8/K7 b - -", "b5 and e5 too close together", RaceNone, RaceNone, 0},
        {"8/4k3/8/3PP3/8/8/8/K7 w - -", "d5 and e5 side by side", RaceConnectedValue, RaceNone, RaceWinBonus},
        {"8/4k3/8/3PP3/8/8/p7/7K w - -", "side by side lose to any runner", RaceConnectedValue, 1, -RaceWinBonus},
        // A passer that the defender catches only because he has the move
        // costs him that move when he would rather push his own pawn.
        {"7K/8/8/P5k1/1p6/8/8/8 b - -", "b4 against a5 caught with the move", 3, 3, -RaceTempoBonus},
        {"7K/8/4P3/P5k1/1p6/8/8/8 b - -", "the loose e6 costs the defender his move", 3, 3, RaceTempoBonus},
    };
    for (const Case& c : cases) {
        PassedRun run(*Board(c.fen));
        EXPECT_EQ(run.frame.raceValue[White], c.raceWhite) << c.what;
        EXPECT_EQ(run.frame.raceValue[Black], c.raceBlack) << c.what;
        EXPECT_EQ(run.frame.sideToMoveEg, c.bonus) << c.what;
    }
}

TEST(PawnRace, KingEscortAndTheBlockedRookPawn) {
    struct Case {
        const char* fen;
        const char* what;
        int raceWhite;
    } cases[] = {
        // The own king on a6 blocks a5; the Black king on c7 reaches c6 at
        // once only when it has the move.
        {"8/2k5/K7/P7/8/8/8/8 w - -", "king steps aside first", 4},
        {"8/2k5/K7/P7/8/8/8/8 b - -", "defender reaches c6", RaceNone},
        // A free pawn with its own king nearer than the enemy king.
        {"8/8/K2k4/1P6/8/8/8/8 b - -", "shepherded b-pawn", 3},
        // The own king a3 is one step too far from c8; with the move in hand
        // it escorts the pawn (blocked-pawn count), without it the pawn is caught.
        {"8/8/8/8/2P2k2/K7/8/8 w - -", "escort with the move", 5},
        {"8/8/8/8/2P2k2/K7/8/8 b - -", "no escort without the move", RaceNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PassedRun(*Board(c.fen)).frame.raceValue[White], c.raceWhite) << c.what;
}

TEST(PawnRace, NoRaceWhileTheOpponentHasPieces) {
    PassedRun run(*Board("7k/8/8/8/8/8/P7/n3K3 w - -"));
    EXPECT_EQ(run.frame.raceValue[White], RaceNone);
    EXPECT_EQ(run.frame.sideToMoveEg, 0);
}

}  // namespace
