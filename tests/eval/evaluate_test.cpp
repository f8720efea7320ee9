// SPDX-License-Identifier: GPL-3.0-or-later
// The evaluation driver: a null move's child, lazy exit, wrong-bishop draws, the
// side-to-move rule and the pawn hash seen through whole evaluations.
#include <gtest/gtest.h>

#include "board/makemove.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "eval_support.h"

namespace {

using evaltest::Board;
using evaltest::lazyWindow;

std::int32_t materialOf(const Position& pos) {
    return (pos.materialKey >> 24) * 3200 + std::int16_t(materialProbe(pos) & 0xFFFF);
}

std::string withSide(const std::string& fen, char side) {
    std::istringstream in(fen);
    std::string board, ignored, castling;
    in >> board >> ignored >> castling;
    return board + " " + side + " " + castling + " -";
}

// The evaluation is static: a position a null move led to is scored as its
// board, the same as the position set up directly.
TEST(Evaluate, NullMoveChildIsScoredAsItsBoard) {
    const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -";
    Board b(fen);
    const int before = evaluate(*b);
    makeNullMove(*b);
    const EvalBreakdown child = evaluateBreakdown(*b);
    EXPECT_EQ(child.exit, EvalExit::Full);
    EXPECT_EQ(child.result, evaluate(*Board(withSide(fen, 'b'))));
    unmakeMove(*b);
    EXPECT_EQ(evaluate(*b), before);
}

TEST(Evaluate, LazyExitReturnsMaterialAlone) {
    const EvalState window = lazyWindow(-3, 4);
    struct Case {
        const char* fen;
        bool lazy;
    } cases[] = {
        {"4k3/8/8/8/8/8/PPPP4/4K3 w - -", true},   // balance 4
        {"4k3/8/8/8/8/8/PPPP4/4K3 b - -", true},
        {"4k3/8/8/8/8/8/PPP5/4K3 w - -", false},   // balance 3
        {"4k3/ppp5/8/8/8/8/8/4K3 w - -", true},    // balance -3
        {"4k3/pp6/8/8/8/8/8/4K3 b - -", false},    // balance -2
        {"r3k3/8/8/8/8/8/8/4K3 w - -", true},      // balance -5
    };
    for (const Case& c : cases) {
        Board b(c.fen);
        const EvalBreakdown trace = evaluateBreakdown(*b, window);
        EXPECT_EQ(trace.exit == EvalExit::Lazy, c.lazy) << c.fen;
        if (!c.lazy) continue;
        const int material = materialOf(*b) >> 5;
        EXPECT_EQ(evaluate(*b, window), b->side == White ? material + 10 : 10 - material) << c.fen;
    }
}

// The widest window, and the default state of an evaluation outside a search.
TEST(Evaluate, WideWindowNeverTakesTheLazyExit) {
    for (const EvalState& state : {lazyWindow(-500, 500), EvalState{}})
        for (const char* fen : {"4k3/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ -", "rnbqkbnr/pppppppp/8/8/8/8/8/4K3 b kq -",
                                "QQQQQQQQ/Q7/8/8/8/8/8/K6k w - -"})
            EXPECT_EQ(evaluateBreakdown(*Board(fen), state).exit, EvalExit::Full)
                << fen << " window " << state.lazyLow << ".." << state.lazyHigh;
}

// A lone bishop whose colour does not match the rook pawn's promotion square,
// the defending king in the corner: exactly 0 with either side to move and
// with either window; the right bishop is evaluated normally.
TEST(Evaluate, WrongBishopDrawsWhateverTheSideToMove) {
    struct Case {
        const char* board;
        bool draw;
    } cases[] = {
        {"k7/8/8/8/8/8/P7/2B1K3", true},     // dark bishop, a8 light
        {"k7/8/8/8/8/8/P7/1B2K3", false},    // light bishop
        {"1k6/8/8/8/8/8/PP6/2B1K3", false},  // a b-pawn as well
        {"7k/8/8/8/8/8/7P/1B2K3", true},     // light bishop, h8 dark
        {"6k1/8/8/8/8/8/7P/2B1K3", false},   // dark bishop
        {"8/6k1/8/7P/8/8/8/1B2K3", true},    // king on g7
        {"3bk3/8/8/8/8/7p/8/6K1", true},     // Black: dark bishop, h1 light
        {"4k3/8/8/8/8/7p/8/3b2K1", false},   // Black: light bishop
    };
    for (const Case& c : cases)
        for (char side : {'w', 'b'})
            for (int window : {4, 500}) {
                const std::string fen = std::string(c.board) + " " + side + " - -";
                const int value = evaluate(*Board(fen), lazyWindow(-window, window));
                if (c.draw)
                    EXPECT_EQ(value, 0) << fen << " window " << window;
                else
                    EXPECT_NE(value, 0) << fen << " window " << window;
            }
}

// Only the side to move differs: the two values sum to 20 (the tempo) unless
// a rule that looks at the side to move contributed.
TEST(Evaluate, SideToMoveTurnsTheSignButNotTheTempo) {
    std::vector<std::string> fens = evaltest::epdPositions("perft.epd");
    for (const char* name : {"eval_openings.pgn", "eval_games.pgn"}) {
        const auto more = evaltest::pgnPositions(name);
        fens.insert(fens.end(), more.begin(), more.end());
    }
    int compared = 0;
    for (const std::string& fen : fens) {
        Board white(withSide(fen, 'w'));
        Board black(withSide(fen, 'b'));
        const EvalBreakdown a = evaluateBreakdown(*white);
        const EvalBreakdown b = evaluateBreakdown(*black);
        ASSERT_EQ(a.exit, b.exit) << fen;
        if (a.exit == EvalExit::Draw || a.sideToMoveEg != 0 || b.sideToMoveEg != 0) continue;
        EXPECT_EQ(a.result + b.result, 2 * Tempo) << fen;
        ++compared;
    }
    EXPECT_GT(compared, 4000);
}

TEST(Evaluate, SideToMoveRulesAreReported) {
    // A runner on a7 against a bare king: the race rule applies.
    EXPECT_EQ(evaluateBreakdown(*Board("8/P7/8/8/8/8/8/K6k w - -")).sideToMoveEg, RaceWinBonus);
}

// Whole evaluations agree whether the pawn entries and their shelter values
// are computed fresh, found in the table, or filled in another order.
TEST(Evaluate, PawnHashHitsAndFillOrderGiveTheSameValues) {
    const std::vector<std::string> fens = evaltest::pgnPositions("eval_games.pgn");
    Board b(fens.front());
    auto valueOf = [&](const std::string& fen) {
        setPositionFromFenOn(*b, fen.c_str());
        return evaluate(*b);
    };
    std::vector<int> fresh;
    for (const std::string& fen : fens) {
        setPositionFromFenOn(*b, fen.c_str());
        // Force a miss: the slot holds another key.
        pawnTables[0][b->pawnKey & (PawnTableEntries - 1)].pawnKey = ~b->pawnKey;
        fresh.push_back(evaluate(*b));
    }
    clearPawnTables();
    for (std::size_t i = 0; i < fens.size(); ++i) EXPECT_EQ(valueOf(fens[i]), fresh[i]) << fens[i];
    for (std::size_t i = 0; i < fens.size(); ++i) EXPECT_EQ(valueOf(fens[i]), fresh[i]) << fens[i];
    clearPawnTables();
    for (std::size_t i = fens.size(); i-- > 0;) EXPECT_EQ(valueOf(fens[i]), fresh[i]) << fens[i];
}

}  // namespace
