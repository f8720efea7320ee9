// SPDX-License-Identifier: GPL-3.0-or-later
// The search with tables: when the tablebase step probes, the drawn root,
// and whole endings played under a clock by the engine on both sides.
#include <gtest/gtest.h>

#include "shell/game.h"
#include "search/tablebase_probe.h"
#include "search/tablebase_score.h"
#include "search_setup.h"
#include "tablebase/probe.h"
#include "tests/tablebase/small_tables.h"

namespace {

class TablebaseSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareSearchTests();
        ASSERT_TRUE(smallTables().ok);
        useTablebases(smallTables().all);
        ASSERT_EQ(tablebaseMaxPieces, 4);
        testContext().tbMaxPieces = tablebaseMaxPieces;
    }
    void TearDown() override {
        useTablebases("");
        testContext().tbMaxPieces = NoTablebases;
    }
};

// Probes only within the piece limit, without castling rights, and below the
// first plies only after a capture or promotion; a hit is counted.
TEST_F(TablebaseSearchTest, ProbeStepKeepsToItsConditions) {
    struct Case {
        const char* fen;
        const char* move;  // played first (nullptr: none)
        int ply;           // search ply of the node
        int limit;         // tbMaxPieces
        bool probed;
    } cases[] = {
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", nullptr, 0, 4, true},
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", nullptr, 2, 4, true},
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", nullptr, 0, 3, false},
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", nullptr, 0, -2, false},
        {"r3k3/8/8/8/8/8/8/3QK3 w q - 0 1", nullptr, 0, 4, false},  // black may castle
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", "b1c1", 3, 4, false},   // a quiet move led here
        {"4k3/8/8/8/8/8/3r4/Q2rK3 w - - 0 1", "a1d1", 3, 4, true},  // a capture led here
    };
    for (const Case& c : cases) {
        auto th = threadFromFen(c.fen);
        if (c.move) {
            ASSERT_TRUE(playMoves(*th, {c.move})) << c.fen;
        }
        th->ply = c.ply;
        testContext().tbMaxPieces = c.limit;
        testContext().tbHits = 0;
        int score = 12345;
        const bool probed = tablebaseProbeStep(*th, 4 * OnePly, &score);
        EXPECT_EQ(probed, c.probed) << c.fen << " ply " << c.ply << " limit " << c.limit;
        EXPECT_EQ(testContext().tbHits, c.probed ? 1u : 0u) << c.fen;
        if (probed) {
            TablebaseResult direct;
            ASSERT_TRUE(probeTablebases(th->pos, &direct));
            EXPECT_EQ(score, tablebaseScore(direct, c.ply)) << c.fen;
        }
    }
}

TEST_F(TablebaseSearchTest, DrawnRootDisablesProbesBelowIt) {
    EXPECT_EQ(rootTablebaseLimit(threadFromFen("k7/8/1Q6/8/8/8/8/7K b - - 0 1")->pos), DrawnTablebaseRoot);  // stalemate
    EXPECT_EQ(rootTablebaseLimit(threadFromFen("8/8/8/3k4/8/8/8/3KR3 w - - 0 1")->pos), 4);
    EXPECT_EQ(rootTablebaseLimit(threadFromFen("8/8/8/3k4/8/8/8/RN1K4 w - - 0 1")->pos), 4);  // no table
}

// Moves to mate for the side to move (negative when it is mated), from the
// tables; 0 for a draw or a position without a table.
int movesToMate(const Position& pos) {
    TablebaseResult result;
    if (!probeTablebases(pos, &result)) return 0;
    switch (result.outcome) {
    case TablebaseOutcome::Win: return result.moves;
    case TablebaseOutcome::Loss: return -result.moves;
    case TablebaseOutcome::Draw: break;
    }
    return 0;
}

// The engine plays both sides under a sudden-death clock of 3 s with an
// increment of 0.05 s (kept in centiseconds): the moves the side to move at
// the start made until its opponent was mated (-1: no mate within
// maxMoves), and for a drawn start whether every position stayed drawn.
struct PlayedGame {
    int winnerMoves = -1;
    bool stayedDrawn = true;
};

PlayedGame playOut(const char* fen, int maxMoves, bool drawn) {
    setPositionFromFenOn(testPosition(), fen);
    restartGameClock();
    testClocks() = TimeControl{0, 300, 5, {300, 300}, 1, 60, 0};
    const int first = testPosition().side;
    PlayedGame result;
    for (int ply = 0; ply < 2 * maxMoves; ++ply) {
        MoveStack& list = scratchMoves();
        resetMoveStack(list);
        genAllOrEvasions(testPosition(), list, 0, Promotions::NoBishop);
        if (!listHasLegalMove(testPosition(), list, list.first[0], list.first[1])) {
            if (inCheck(testPosition()) && testPosition().side != first) result.winnerMoves = (ply + 1) / 2;
            break;
        }
        const int side = testPosition().side;
        const std::uint32_t start = gameClockMs();
        testClocks().moveTimeLimit = 1;
        const SearchResult searched = searchGame();
        const int spent = int((gameClockMs() - start) / 10);
        testClocks().clock[side] += testClocks().increment - spent;
        const Move best = findMove(testPosition(), moveToCoord(searched.bestMove));
        if (best == 0 || !makeMove(testPosition(), best)) {
            ADD_FAILURE() << "no legal best move in " << fen;
            break;
        }
        if (drawn && testPosition().pieceTotal > 2 && movesToMate(testPosition()) != 0) result.stayedDrawn = false;
    }
    return result;
}

TEST_F(TablebaseSearchTest, EngineMatesWithinTheTablesDistance) {
    const char* fens[] = {
        "8/8/8/3k4/8/8/8/3KR3 w - - 0 1",   // king and rook, mate in 14
        "8/8/8/8/4k3/8/8/Q3K3 w - - 0 1",   // king and queen, mate in 7
        "8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1",  // king and queen against king and rook, mate in 9
    };
    for (const char* fen : fens) {
        const int distance = movesToMate(threadFromFen(fen)->pos);
        ASSERT_GT(distance, 0) << fen << " is not won for the side to move";
        PlayedGame g = playOut(fen, distance + 2, false);
        EXPECT_GT(g.winnerMoves, 0) << fen;
        EXPECT_LE(g.winnerMoves, distance) << fen;
    }
}

TEST_F(TablebaseSearchTest, EngineNeverSpoilsADrawnEnding) {
    const char* fens[] = {
        "8/8/8/8/8/4k3/4P3/4K3 w - - 0 1",  // king and pawn, the defender in front
        "8/8/8/8/8/4k3/4P3/4K3 b - - 0 1",  // the same, the defender to move
    };
    for (const char* fen : fens) {
        auto th = threadFromFen(fen);
        TablebaseResult result;
        ASSERT_TRUE(probeTablebases(th->pos, &result)) << fen;
        ASSERT_EQ(result.outcome, TablebaseOutcome::Draw) << fen;
        PlayedGame g = playOut(fen, 20, true);
        EXPECT_TRUE(g.stayedDrawn) << fen;
    }
}

}  // namespace
