// SPDX-License-Identifier: GPL-3.0-or-later
// Generation scores of the search: captures, promotions, killers and quiet
// moves by history and piece-square gain, and which slots each of the
// search's generator calls scores.
#include "search/ordering.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/notation.h"
#include "common/settings.h"
#include "search/movepick.h"
#include "search/thread.h"

namespace {

class Ordering : public ::testing::Test {
protected:
    void SetUp() override {
        th_ = std::make_unique<SearchThread>();
        context_.promotions = Promotions::NoBishop;
        th_->context = &context_;
        resetHistory();
    }

    // The position of `fen`, then the moves of `played` (coordinates) made.
    SearchThread& load(const char* fen, std::initializer_list<const char*> played = {}) {
        Position& pos = th_->pos;
        setPositionFromFenOn(pos, fen);
        for (const char* coord : played) {
            Move m = NullMove;
            EXPECT_TRUE(parseCoordMove(pos, coord, &m)) << coord;
            EXPECT_EQ(makeMove(pos, m), 1) << fen << " " << coord;
        }
        th_->ply = 0;
        resetMoveStack(th_->list);
        clearKillers(*th_);
        return *th_;
    }

    // The score slot of the generated move written `coord`.
    U32 scoreOf(const char* coord) {
        const MoveStack& list = th_->list;
        for (int i = list.first[0]; i < list.first[1]; ++i)
            if (std::strcmp(moveToCoord(list.entry[i].move), coord) == 0) return list.entry[i].score;
        ADD_FAILURE() << coord << " not generated";
        return 0;
    }

    std::unique_ptr<SearchThread> th_;
    SearchContext context_;
};

constexpr Square a3 = 16, b1 = 1, c3 = 18, d1 = 3, e4 = 28, e5 = 36, f3 = 21, g1 = 6, h5 = 39;

int pstGain(int type, int colour, Square from, Square to) {
    const int row = (type + 6 * colour) * 64;
    return orderPst[row + to] - orderPst[row + from];
}

TEST_F(Ordering, QuietMovesScoreByKillersThenHistoryAndPieceSquareGain) {
    SearchThread& th = load("rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2");
    th.killers[0][0] = int(makeMoveWord(g1, f3));
    th.killers[0][1] = int(makeMoveWord(b1, c3));
    history[e5 * 64 + makeCode(White, Pawn)] = 300;
    genScoredMoves(th);
    EXPECT_EQ(scoreOf("g1f3"), KillerScore[0]);
    EXPECT_EQ(scoreOf("b1c3"), KillerScore[1]);
    EXPECT_EQ(scoreOf("e4d5"), CaptureBandScore + (8 * Pawn - Pawn + 22));
    EXPECT_EQ(scoreOf("b1a3"), U32(64 * 256 + pstGain(Knight, White, b1, a3) + 32));
    EXPECT_EQ(scoreOf("e4e5"), U32(64 * 300 + pstGain(Pawn, White, e4, e5) + 32));
    EXPECT_EQ(scoreOf("d1h5"), U32(64 * 256 + pstGain(Queen, White, d1, h5) + 32));
    EXPECT_EQ(pstGain(Pawn, White, e4, e5), 4);
    EXPECT_EQ(pstGain(Queen, White, d1, h5), -6);
}

TEST_F(Ordering, BlackQuietMovesReadTheMirroredHalf) {
    // The same pawn step by each side gains the same: e2e4 and e7e5.
    SearchThread& white = load("4k3/4p3/8/8/8/8/4P3/4K3 w - - 0 1");
    genScoredMoves(white);
    const U32 whiteStep = scoreOf("e2e4");
    SearchThread& black = load("4k3/4p3/8/8/8/8/4P3/4K3 b - - 0 1");
    genScoredMoves(black);
    EXPECT_EQ(scoreOf("e7e5"), whiteStep);
    EXPECT_EQ(whiteStep, U32(64 * 256 + pstGain(Pawn, White, 12, 28) + 32));
}

TEST_F(Ordering, CapturesAndPromotionsScoreInTheCaptureBand) {
    struct Case {
        const char* fen;
        std::initializer_list<const char*> played;
        const char* coord;
        U32 score;
    };
    const Case cases[] = {
        // a black knight taking a queen: 8 x queen - knight + 22
        {"4k3/8/8/8/8/2n5/8/1Q2K3 b - - 0 1", {}, "c3b1", CaptureBandScore + (8 * Queen - Knight + 22)},
        // an en-passant capture counts a pawn as its victim
        {"4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1", {"e7e5"}, "d5e6", CaptureBandScore + 22},
        // promotions: a queen to an empty square, a queen taking a rook, the rest flat
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", {}, "b7b8Q", CaptureBandScore + 15},
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", {}, "b7a8Q", CaptureBandScore + (8 * Rook + 22)},
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", {}, "b7b8N", CaptureBandScore},
        {"r6k/1P6/8/8/8/8/8/4K3 w - - 0 1", {}, "b7a8R", CaptureBandScore},
    };
    for (const Case& c : cases) {
        SearchThread& th = load(c.fen, c.played);
        genScoredCaptures(th);
        EXPECT_EQ(scoreOf(c.coord), c.score) << c.fen << " " << c.coord;
        genScoredMoves(th);
        EXPECT_EQ(scoreOf(c.coord), c.score) << "all moves: " << c.fen << " " << c.coord;
    }
}

TEST_F(Ordering, BishopPromotionsOnlyWhenTheSearchPlaysThem) {
    for (int analysis : {0, 1}) {
        context_.promotions = analysis ? Promotions::All : Promotions::NoBishop;
        SearchThread& th = load("r6k/1P6/8/8/8/8/8/4K3 w - - 0 1");
        genScoredCaptures(th);
        // push and capture, three or four pieces each
        EXPECT_EQ(th.list.first[1] - th.list.first[0], analysis ? 8 : 6);
        if (analysis) {
            EXPECT_EQ(scoreOf("b7b8B"), CaptureBandScore);
        }
    }
}

TEST_F(Ordering, EvasionListsScoreOnlyPromotionsAndSinglePawnBlocks) {
    constexpr U32 Untouched = 0xABCDu;
    struct Case {
        const char* fen;
        const char* coord;
        U32 score;
    };
    const U32 c2c3 = U32(64 * 256 + pstGain(Pawn, White, 10, 18) + 32);
    const Case cases[] = {
        // the a5 bishop checks e1: c2c3 is the one single-push block
        {"7k/8/8/b7/7R/8/1PP5/1N2K3 w - - 0 1", "c2c3", c2c3},
        {"7k/8/8/b7/7R/8/1PP5/1N2K3 w - - 0 1", "b2b4", Untouched},
        {"7k/8/8/b7/7R/8/1PP5/1N2K3 w - - 0 1", "b1d2", Untouched},
        {"7k/8/8/b7/7R/8/1PP5/1N2K3 w - - 0 1", "h4b4", Untouched},
        {"7k/8/8/b7/7R/8/1PP5/1N2K3 w - - 0 1", "e1f1", Untouched},
        // the a8 rook checks e8: both promotion sets answer it
        {"r3K3/1P6/8/8/8/8/8/7k w - - 0 1", "b7a8Q", CaptureBandScore + (8 * Rook + 22)},
        {"r3K3/1P6/8/8/8/8/8/7k w - - 0 1", "b7b8Q", CaptureBandScore + 15},
        {"r3K3/1P6/8/8/8/8/8/7k w - - 0 1", "b7b8R", CaptureBandScore},
        {"r3K3/1P6/8/8/8/8/8/7k w - - 0 1", "e8e7", Untouched},
    };
    for (const Case& c : cases) {
        SearchThread& th = load(c.fen);
        ASSERT_TRUE(inCheck(th.pos)) << c.fen;
        for (MoveEntry& e : th.list.entry) e.score = Untouched;
        genScoredMoves(th);
        EXPECT_EQ(scoreOf(c.coord), c.score) << c.fen << " " << c.coord;
    }
}

}  // namespace
