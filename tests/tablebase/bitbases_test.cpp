// SPDX-License-Identifier: GPL-3.0-or-later
// The generated bitbases, read through the engine's own board code: the
// known positions, the bits the layout keeps clear, and for KPK every bit
// against a one-ply minimax over the table with the engine's move generator
// (independent of the generator's own move code).
#include "tablebase/bitbases.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board_text.h"
#include "tablebase/recognizer.h"
#include "tests/board/fixtures.h"

namespace {

std::unique_ptr<Position> setUp(const std::string& fen) {
    auto pos = std::make_unique<Position>();
    EXPECT_TRUE(setPositionFromFenOn(*pos, fen.c_str())) << fen;
    return pos;
}

// The table bit of a position whose pawn is white.
bool tableBit(const Position& pos) {
    const Square pawn = lowestSquare(pos.pieces[White][Pawn]);
    const int wk = pos.kingSquare[White], bk = pos.kingSquare[Black];
    if (!pos.pieces[White][Bishop]) return kpkIsDraw(pos.side, wk, bk, pawn);
    const Square bishop = lowestSquare(pos.pieces[White][Bishop]);
    return kbpkIsDraw(pos.side, wk, bk, (fileOf(bishop) + rankOf(bishop)) & 1, pawn);
}

// The reference positions (white pawn), each also turned by 180 degrees with
// the colours exchanged, where the recognizer must find the same answer.
TEST(Bitbases, ReferencePositionsAndTheirTurns) {
    struct Case { const char* fen; bool draw; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},  // KPK: Ke1 Pe2, Ke8
        {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", true},
        {"k7/8/8/8/8/8/P7/K7 w - - 0 1", true},       // Ka1 Pa2, Ka8
        {"4k3/8/4K3/4P3/8/8/8/8 b - - 0 1", false},   // Ke6 Pe5, Ke8
        {"2k5/2P5/2K5/8/8/8/8/8 w - - 0 1", false},   // Kc6 Pc7, Kc8
        {"2k5/2P5/2K5/8/8/8/8/8 b - - 0 1", true},
        {"8/8/4k3/8/4K3/4P3/8/8 w - - 0 1", true},    // Ke4 Pe3, Ke6
        {"8/8/4k3/8/4K3/4P3/8/8 b - - 0 1", false},
        {"k7/8/K7/P7/2B5/8/8/8 w - - 0 1", false},    // KBPK: Ka6 Bc4 Pa5, Ka8
        {"k7/8/K7/P7/3B4/8/8/8 w - - 0 1", true},     // Ka6 Bd4 Pa5, Ka8
        {"7k/8/6K1/4B2P/8/8/8/8 w - - 0 1", false},   // Kg6 Be5 Ph5, Kh8
        {"7k/8/6K1/5B1P/8/8/8/8 w - - 0 1", true},    // Kg6 Bf5 Ph5, Kh8
    };
    for (const Case& c : cases) {
        auto pos = setUp(c.fen);
        EXPECT_EQ(tableBit(*pos), c.draw) << c.fen;
        EXPECT_EQ(isRecognizedDraw(*pos, DrawRecognition::CountMen), c.draw) << c.fen;
        const std::string turned = boardtext::turned(c.fen);
        auto black = setUp(turned);
        EXPECT_EQ(isRecognizedDraw(*black, DrawRecognition::CountMen), c.draw) << turned;
        EXPECT_EQ(isRecognizedDraw(*black, DrawRecognition::CallerCountedMen), c.draw) << turned;
    }
}

// Positions that cannot arise hold 0: pawns on the first or last rank,
// kings on one square or side by side.
TEST(Bitbases, ImpossiblePositionsHoldNoDraw) {
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk) {
                const bool touching = chebyshevDistance(wk, bk) <= 1;
                for (int rank : {0, 7})
                    EXPECT_EQ(kpkBitbase[kpkByteIndex(side, wk, bk, rank)], 0) << side << ' ' << wk << ' ' << bk;
                for (int rank = 1; rank < 7 && touching; ++rank)
                    EXPECT_EQ(kpkBitbase[kpkByteIndex(side, wk, bk, rank)], 0) << side << ' ' << wk << ' ' << bk;
                for (int colour = 0; colour < 2; ++colour)
                    for (int fileBit = 0; fileBit < 2; ++fileBit) {
                        const int byte = kbpkBitbase[kbpkByteIndex(side, wk, bk, colour, fileBit)];
                        EXPECT_EQ(byte & 0x81, 0) << side << ' ' << wk << ' ' << bk;
                        if (touching) {
                            EXPECT_EQ(byte, 0) << side << ' ' << wk << ' ' << bk;
                        }
                    }
            }
}

// After a promotion, black to move: a queen or rook wins unless the king
// takes it or has no move and stands in no check; a minor piece never wins.
bool promotionWins(Position& pos, MoveStack& list, Square promoted, int type) {
    bool anyMove = false;
    for (const Move reply : board_test::generatedMoves(pos, list)) {
        if (!makeMove(pos, reply)) continue;
        unmakeMove(pos);
        anyMove = true;
        if (toSquare(reply) == promoted) return false;
    }
    if (!anyMove) return inCheck(pos);
    return type == Queen || type == Rook;
}

// Does white win after the move just made? Read from the table, a lone king
// after the pawn is taken, or the promotion rule.
bool winsAfter(Position& pos, MoveStack& list, Move move) {
    if (pos.pieceTotal == 2) return false;
    if (isPromotion(move)) return promotionWins(pos, list, toSquare(move), promotionType(move));
    return !kpkIsDraw(pos.side, pos.kingSquare[White], pos.kingSquare[Black], lowestSquare(pos.pieces[White][Pawn]));
}

// Minimax over one ply: white to move wins with one winning move; black to
// move loses when every move loses, or when it is mated.
bool oneplyWins(Position& pos, MoveStack& list) {
    const bool whiteToMove = pos.side == White;
    bool anyMove = false, anyWin = false, anyDraw = false;
    for (const Move move : board_test::generatedMoves(pos, list)) {
        if (!makeMove(pos, move)) continue;
        anyMove = true;
        (winsAfter(pos, list, move) ? anyWin : anyDraw) = true;
        unmakeMove(pos);
    }
    if (whiteToMove) return anyWin;
    return anyMove ? !anyDraw : inCheck(pos);
}

TEST(Bitbases, EveryKpkBitAgreesWithItsSuccessors) {
    int disagreements = 0;
    auto pos = std::make_unique<Position>();
    auto list = board_test::newMoveStack();
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int pawn = 8; pawn < 56; ++pawn) {
                    if (wk == bk || pawn == wk || pawn == bk) continue;
                    std::string squares(64, '.');
                    squares[wk] = 'K';
                    squares[bk] = 'k';
                    squares[pawn] = 'P';
                    const std::string fen = boardtext::fenOf(squares, side == White ? 'w' : 'b');
                    ASSERT_TRUE(setPositionFromFenOn(*pos, fen.c_str())) << fen;
                    const bool legal = chebyshevDistance(wk, bk) > 1 &&
                                       !squareAttacked(*pos, pos->kingSquare[pos->xside], pos->side);
                    const bool draw = kpkIsDraw(side, wk, bk, pawn);
                    const bool expected = legal && !oneplyWins(*pos, *list);
                    if (draw != expected && ++disagreements <= 5)
                        ADD_FAILURE() << fen << ": table " << draw << ", one ply " << expected;
                }
    EXPECT_EQ(disagreements, 0);
}

}  // namespace
