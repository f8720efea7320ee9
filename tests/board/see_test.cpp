// SPDX-License-Identifier: GPL-3.0-or-later
// Static exchange test: verdicts on small exchanges and the order in which
// each side's attackers join, x-rays included.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/attacks.h"
#include "board/see.h"

namespace {

class See : public ::testing::Test {
protected:
    Position& load(const char* fen) {
        pos_ = std::make_unique<Position>();
        setPositionFromFenOn(*pos_, fen);
        return *pos_;
    }
    std::unique_ptr<Position> pos_;
};

constexpr Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

TEST_F(See, Verdicts) {
    struct Case {
        const char* what;
        const char* fen;
        const char* from;
        const char* to;
        U32 flags;
        int expected;
    };
    const Case cases[] = {
        {"pawn takes a queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 0x11000000, 1},
        {"knight takes a defended bishop", "4k3/8/2p5/3b4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", CaptureFlag, 1},
        {"en passant", "4k3/2p5/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5", "d6", 0x15000000, 1},
        {"queen takes a pawn defended by a pawn", "4k3/8/2p5/3p4/8/8/3Q4/4K3 w - - 0 1", "d2", "d5", CaptureFlag, 0},
        {"queen takes a pawn defended by a bishop", "4k3/6b1/8/4p3/8/8/4Q3/4K3 w - - 0 1", "e2", "e5", CaptureFlag,
         0},
        {"queen takes a pawn defended by a knight", "4k3/3n4/8/4p3/8/8/4Q3/4K3 w - - 0 1", "e2", "e5", CaptureFlag,
         0},
        {"rook takes an undefended knight", "4k3/8/8/8/8/8/n7/R3K3 w - - 0 1", "a1", "a2", CaptureFlag, 1},
        {"knight takes a pawn defended by a rook", "3rk3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", CaptureFlag, 0},
        {"... with a bishop of the mover behind it", "3rk3/8/8/3p4/8/4N3/B7/4K3 w - - 0 1", "e3", "d5", CaptureFlag,
         1},
        {"rook takes a knight defended by a queen", "3qk3/8/8/3n4/8/8/3R4/4K3 w - - 0 1", "d2", "d5", CaptureFlag, 0},
        {"... with a second rook behind the mover", "3qk3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2", "d5", CaptureFlag,
         1},
        {"knight takes a pawn defended by the king", "8/8/4k3/3p4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", CaptureFlag,
         0},
        {"... with a bishop covering the square", "8/8/4k3/3p4/8/4N3/6B1/4K3 w - - 0 1", "e3", "d5", CaptureFlag, 1},
        {"black rook takes a pawn defended by a pawn", "4k3/3r4/8/8/3P4/2P5/8/4K3 b - - 0 1", "d7", "d4",
         CaptureFlag, 0},
        {"black bishop takes a knight defended by a rook", "4k3/8/2b5/8/4N3/8/8/4RK2 b - - 0 1", "c6", "e4",
         CaptureFlag, 1},
        {"a quiet queen move onto a square a pawn covers", "4k3/8/8/2p5/8/8/8/3QK3 w - - 0 1", "d1", "d4", 0, 0},
        {"a quiet knight move onto a safe square", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1", "c3", 0, 1},
    };
    for (const Case& c : cases) {
        const Position& pos = load(c.fen);
        EXPECT_EQ(seeNotLosing(pos, makeMoveWord(sq(c.from), sq(c.to), c.flags)), c.expected) << c.what;
    }
}

// The values one colour's enumeration hands out, until none is left.
std::vector<int> attackersOf(const Position& pos, Move move, int colour) {
    SeeState st;
    initSeeState(pos, move, st);
    std::vector<int> values;
    for (int guard = 0; guard < 20; ++guard) {
        const int v = colour == White ? nextWhiteAttacker(pos, st) : nextBlackAttacker(pos, st);
        values.push_back(v);
        if (v == SeeNoAttacker) break;
    }
    return values;
}

TEST_F(See, AttackersJoinLeastValuableFirst) {
    struct Case {
        const char* what;
        const char* fen;
        const char* from;
        const char* to;
        int colour;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // black: pawns d6 and f6, knight c6, bishops g3 and c7 (behind d6),
        // rook e8, queen a5, king f5
        {"black attackers of e5", "4r3/2b5/2np1p2/q3Nk2/8/6b1/8/4R2K w - - 0 1", "e1", "e5", Black,
         {100, 100, 300, 300, 300, 500, 1000, SeeKingValue, SeeNoAttacker}},
        // white: pawns c3 and e3, knight b5, rook d1, queen b2 behind c3, king e4
        {"white attackers of d4", "3r3k/8/8/1N6/3bK3/2P1P3/1Q6/3R4 b - - 0 1", "d8", "d4", White,
         {100, 100, 300, 500, 1000, SeeKingValue, SeeNoAttacker}},
        // the mover's own line: the rook behind the moving rook joins in
        {"white battery behind the mover", "3qk3/8/8/3n4/8/8/3R4/3RK3 w - - 0 1", "d2", "d5", White,
         {500, SeeNoAttacker}},
        // a moving knight is not counted again among the knights
        {"the moving knight is skipped", "4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", White, {SeeNoAttacker}},
    };
    for (const Case& c : cases) {
        const Position& pos = load(c.fen);
        EXPECT_EQ(attackersOf(pos, makeMoveWord(sq(c.from), sq(c.to), CaptureFlag), c.colour), c.expected) << c.what;
    }
}

}  // namespace
