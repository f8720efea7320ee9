// Every position of the mate-in-two collection: a short fixed-depth search
// reports a mate score, and its first move really forces mate within two
// moves (checked here by brute force over all replies).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "search/root.h"
#include "search_setup.h"

namespace {

bool attackerMates(Position& pos, int moves);

// The defender, to move, is mated now or after every reply within
// `attackerMoves` further attacking moves.
bool defenderLoses(Position& pos, int attackerMoves) {
    genAllOrEvasions(pos, Promotions::NoBishop);
    const int first = pos.firstMove[pos.ply], end = pos.firstMove[pos.ply + 1];
    bool anyLegal = false;
    for (int i = first; i < end; ++i) {
        if (!makeMove(pos, pos.moveList[i].move)) continue;
        anyLegal = true;
        bool lost = attackerMates(pos, attackerMoves);
        unmakeMove(pos);
        if (!lost) return false;
    }
    return anyLegal || inCheck(pos);
}

bool attackerMates(Position& pos, int moves) {
    if (moves == 0) return false;
    genAllOrEvasions(pos, Promotions::NoBishop);
    const int first = pos.firstMove[pos.ply], end = pos.firstMove[pos.ply + 1];
    for (int i = first; i < end; ++i) {
        if (!makeMove(pos, pos.moveList[i].move)) continue;
        bool mates = defenderLoses(pos, moves - 1);
        unmakeMove(pos);
        if (mates) return true;
    }
    return false;
}

std::vector<std::string> matePositions() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/mate2.epd");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) fens.push_back(line);
    return fens;
}

TEST(MateTest, EveryMateInTwoIsFoundWithAMatingFirstMove) {
    prepareSearchTests();
    const std::vector<std::string> fens = matePositions();
    ASSERT_GT(fens.size(), 200u);
    int found = 0;
    for (const std::string& fen : fens) {
        ttClearAll();
        resetSearchForNewGame();
        setPositionFromFen(fen.c_str());
        setFixedDepth(3);
        runSearch();
        const Move best = game.pvLength[0] > 0 ? game.pv[0][0] : 0;
        EXPECT_GE(lastScore, MateScore - 3) << fen;  // mate in at most two moves
        ASSERT_NE(best, 0u) << fen;
        game.ply = 0;
        ASSERT_TRUE(makeMove(game, best)) << fen;
        const bool mates = defenderLoses(game, 1);
        unmakeMove(game);
        EXPECT_TRUE(mates) << fen << " first move " << moveToCoord(best);
        found += lastScore >= MateScore - 3 && mates;
    }
    EXPECT_EQ(found, int(fens.size()));
}

}  // namespace
