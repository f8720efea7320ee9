// SPDX-License-Identifier: GPL-3.0-or-later
// The generator's compact board against board/: on random legal positions of
// every material the tables hold, its moves reach exactly the positions the
// engine's legal moves reach (with the same capture, promotion and double-step
// marks, and the same en-passant captures after a double step), and its
// unmoves are the quiet moves taken back, no more and no fewer.
#include "tablebase/generator_board.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <compare>
#include <ostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"
#include "tablebase/signature.h"
#include "tools/fen_text.h"

namespace {

// A position whatever the order of its men: each man as square, colour and
// type in one number, sorted, then the side to move.
using Placement = std::vector<int>;

Placement placementOf(const tbgen::Board& b) {
    Placement p;
    for (int i = 0; i < b.men; ++i) p.push_back(b.sq[i] * 16 + b.colour[i] * 8 + b.type[i]);
    std::sort(p.begin(), p.end());
    p.push_back(b.stm);
    return p;
}

// The engine's board as the generator holds it: white is colour 0.
tbgen::Board boardOf(const Position& pos) {
    tbgen::Board b{};
    for (int s = 0; s < 64; ++s) {
        const PieceCode p = pos.board[s];
        if (isEmpty(p)) continue;
        EXPECT_LT(b.men, TablebaseMaxMen);
        if (b.men == TablebaseMaxMen) break;
        b.sq[b.men] = s;
        b.colour[b.men] = colourOf(p);
        b.type[b.men] = typeOf(p);
        b.men++;
    }
    b.stm = pos.side;
    tbgen::recomputeOccupancy(b);
    return b;
}

std::string fenOf(const tbgen::Board& b) {
    std::string squares(64, '.');
    for (int i = 0; i < b.men; ++i) {
        const char letter = "PNBRQK"[b.type[i]];
        squares[std::size_t(b.sq[i])] = b.colour[i] == 0 ? letter : char(letter - 'A' + 'a');
    }
    return fenOfSquares(squares, b.stm == 0 ? 'w' : 'b');
}

// Where a move leads: the position, whether it captured or promoted, and the
// square a double step passed (-1 for any other move).
struct Reached {
    Placement after;
    bool changed;
    int passed;
    auto operator<=>(const Reached&) const = default;
};

// Failures print the men ("Ke1 Pe2 ke8", white capitals), the side to move
// and the marks.
std::string textOf(const Placement& p) {
    std::string text;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const int square = p[i] / 16, colour = (p[i] / 8) & 1, type = p[i] & 7;
        const char letter = "PNBRQK"[type];
        text += colour == 0 ? letter : char(letter - 'A' + 'a');
        text += char('a' + fileOf(square));
        text += char('1' + rankOf(square));
        text += ' ';
    }
    return text + (p.back() == 0 ? "w" : "b");
}

void PrintTo(const Reached& r, std::ostream* out) {
    *out << textOf(r.after) << (r.changed ? " captured or promoted" : "");
    if (r.passed >= 0) *out << " passed " << r.passed;
}

std::vector<Reached> generatorMoves(const tbgen::Board& b, int ep) {
    std::vector<Reached> list;
    tbgen::forEachChild(b, ep, [&](const tbgen::Child& c) { list.push_back({placementOf(c.board), c.changed, c.passed}); });
    std::sort(list.begin(), list.end());
    return list;
}

std::vector<Placement> generatorUnmoves(const tbgen::Board& b) {
    std::vector<Placement> list;
    tbgen::forEachParent(b, [&](const tbgen::Board& q) { list.push_back(placementOf(q)); });
    std::sort(list.begin(), list.end());
    return list;
}

bool contains(const std::vector<Placement>& list, const Placement& p) {
    return std::binary_search(list.begin(), list.end(), p);
}

// The legal moves of the engine's generator, each made and taken back. After
// a double step the position there is compared as well, en passant included.
// The engine's lists, ply by ply (tests run on one thread).
MoveStack& engineLists() {
    static MoveStack lists;  // first[0] stays 0: every position here starts at ply 0
    return lists;
}

// pos stands `ply` plies below the position the test set up.
std::vector<Reached> engineMoves(Position& pos, int ply = 0) {
    MoveStack& moves = engineLists();
    genAllOrEvasions(pos, moves, ply, Promotions::All);
    const int first = moves.first[ply], last = moves.first[ply + 1];
    std::vector<Reached> list;
    for (int i = first; i < last; ++i) {
        const Move m = moves.entry[i].move;
        if (!makeMove(pos, m)) continue;
        const int passed = isDoublePush(m) ? (fromSquare(m) + toSquare(m)) / 2 : -1;
        list.push_back({placementOf(boardOf(pos)), isCapture(m) || isEnPassant(m) || isPromotion(m), passed});
        if (passed >= 0) {
            EXPECT_EQ(generatorMoves(boardOf(pos), passed), engineMoves(pos, ply + 1)) << "after the double step to " << passed;
        }
        unmakeMove(pos);
    }
    std::sort(list.begin(), list.end());
    return list;
}

// Both directions of the unmove generator on the position `b` (as set up in
// pos): every quiet legal move of pos leads to a position that lists b among
// its unmoves, and every unmove of b leads to a legal position whose own
// quiet moves reach b again.
void expectUnmovesInvertQuietMoves(Position& pos, const tbgen::Board& b) {
    const Placement here = placementOf(b);
    MoveStack& moves = engineLists();
    genAllOrEvasions(pos, moves, 0, Promotions::All);
    const int first = moves.first[0], last = moves.first[1];
    for (int i = first; i < last; ++i) {
        const Move m = moves.entry[i].move;
        if (isCapture(m) || isEnPassant(m) || isPromotion(m) || !makeMove(pos, m)) continue;
        EXPECT_TRUE(contains(generatorUnmoves(boardOf(pos)), here)) << fenOf(b) << " then " << fromSquare(m) << "-"
                                                                    << toSquare(m);
        unmakeMove(pos);
    }
    tbgen::forEachParent(b, [&](const tbgen::Board& q) {
        EXPECT_FALSE(tbgen::attackedBy(q, tbgen::kingOf(q, q.stm ^ 1), q.stm)) << fenOf(q) << " is not legal";
        bool reaches = false;
        tbgen::forEachChild(q, -1, [&](const tbgen::Child& c) {
            reaches = reaches || (!c.changed && placementOf(c.board) == here);
        });
        EXPECT_TRUE(reaches) << fenOf(q) << " does not move to " << fenOf(b);
    });
}

// A random legal position of the material (side 0 of the signature playing
// `first`): men on distinct squares, pawns off the first and last ranks, the
// side not to move not in check. Set up in pos as well.
tbgen::Board randomPosition(const Signature& sig, int first, std::mt19937& random, Position& pos) {
    for (;;) {
        tbgen::Board b{};
        auto add = [&](int colour, int type) {
            b.colour[b.men] = colour;
            b.type[b.men] = type;
            b.men++;
        };
        add(0, King);
        add(1, King);
        for (int side = 0; side < 2; ++side)
            for (int t = Pawn; t <= Queen; ++t)
                for (int k = 0; k < sig.count[side][t]; ++k) add(side ^ first, t);
        U64 used = 0;
        for (int i = 0; i < b.men; ++i) {
            int s;
            do {
                s = int(random() % 64);
            } while ((used & bitOf[s]) || (b.type[i] == Pawn && (rankOf(s) == 0 || rankOf(s) == 7)));
            used |= bitOf[s];
            b.sq[i] = s;
        }
        b.stm = int(random() % 2);
        tbgen::recomputeOccupancy(b);
        const std::string fen = fenOf(b);
        if (!setPositionFromFenOn(pos, fen.c_str())) continue;
        if (squareAttacked(pos, pos.kingSquare[pos.xside], pos.side)) continue;
        return b;
    }
}

class GeneratorBoard : public ::testing::TestWithParam<int> {};

// Random positions of each material the tables hold: more of every material
// of three and four men, fewer of each of the 110 five-men ones; half of them
// with either colour as the signature's side 0.
constexpr int PositionsFewMen = 240;
constexpr int PositionsFiveMen = 24;

TEST_P(GeneratorBoard, MovesAndUnmovesMatchTheEnginesLegalMoves) {
    const int men = GetParam();
    auto pos = std::make_unique<Position>();
    std::mt19937 random(unsigned(1000 + men));
    for (const Signature& sig : storedSignatures()) {
        if (signatureMen(sig) != men) continue;
        const int count = men < 5 ? PositionsFewMen : PositionsFiveMen;
        for (int k = 0; k < count; ++k) {
            const tbgen::Board b = randomPosition(sig, k & 1, random, *pos);
            ASSERT_EQ(placementOf(boardOf(*pos)), placementOf(b)) << fenOf(b);
            EXPECT_EQ(generatorMoves(b, -1), engineMoves(*pos)) << signatureName(sig) << ": " << fenOf(b);
            expectUnmovesInvertQuietMoves(*pos, b);
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Men, GeneratorBoard, ::testing::Values(3, 4, 5));

// En passant where random positions seldom put it: captures by either
// colour, two pawns that can take, the capture that answers the double
// step's check, and the ones a pin forbids (along the rank the two pawns
// leave, along a file, along a diagonal).
TEST(GeneratorBoardEnPassant, CapturesMatchTheEnginesIncludingTheForbiddenOnes) {
    struct Case {
        const char* fen;
        int enPassantMoves;  // legal en-passant captures of the side to move
    } cases[] = {
        {"8/8/8/3pP3/8/8/8/k3K3 w - d6 0 1", 1},
        {"8/8/8/8/3pP3/8/8/k3K3 b - e3 0 1", 1},
        {"8/8/8/2PpP3/8/8/8/k3K3 w - d6 0 1", 2},
        {"8/8/8/3pP3/4K3/8/8/k7 w - d6 0 1", 1},     // d7-d5 gave check
        {"8/8/8/K2pP2r/8/8/8/7k w - d6 0 1", 0},     // the fifth rank opens to the rook
        {"4r3/8/8/3pP3/8/8/8/k3K3 w - d6 0 1", 0},   // the e-pawn shields its king
        {"8/6k1/8/8/3pP3/8/1B6/7K b - e3 0 1", 0},   // d4 is pinned on the long diagonal
    };
    auto pos = std::make_unique<Position>();
    for (const Case& c : cases) {
        ASSERT_TRUE(setPositionFromFenOn(*pos, c.fen)) << c.fen;
        const int ep = pos->epSquare;
        const std::vector<Reached> engine = engineMoves(*pos);
        EXPECT_EQ(generatorMoves(boardOf(*pos), ep), engine) << c.fen;
        MoveStack& moves = engineLists();
        genAllOrEvasions(*pos, moves, 0, Promotions::All);
        int enPassant = 0;
        for (int i = moves.first[0]; i < moves.first[1]; ++i) {
            const Move m = moves.entry[i].move;
            if (!isEnPassant(m) || !makeMove(*pos, m)) continue;
            enPassant++;
            unmakeMove(*pos);
        }
        EXPECT_EQ(enPassant, c.enPassantMoves) << c.fen;
    }
}

}  // namespace
