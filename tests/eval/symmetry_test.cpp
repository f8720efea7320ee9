// SPDX-License-Identifier: GPL-3.0-or-later
// Colour symmetry of the evaluation over real positions: the mirrored
// position (ranks flipped, colours and side to move swapped) must give the
// exact negation of every White-view total, apart from the few rules below
// that favour one colour by their definition. The final centipawn value is
// rounded down twice (the taper shift and the pawn-scale shift), which turns
// -x.5 into -(x + 1), so the two results from the side to move may differ by
// those roundings only.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>

#include "eval_support.h"

namespace {

using evaltest::Board;

// Material distributions outside the material table (three or more of a
// piece after promotions) get flags that favour no colour evenly: "Black is
// small" is tested before "White is small". Those positions are left out.
bool insideMaterialTable(const Position& pos) {
    for (int colour : {White, Black})
        for (int type : {Knight, Bishop, Rook, Queen})
            if (pos.pieceCount[colour][type] > 2) return false;
    return true;
}

// Two rules read the board in one fixed order for both colours and so favour
// no colour evenly: the king-line table keeps the northern line where two
// meet the zone (a rook beside the enemy king on its rank counts as facing
// north for either colour), and the king safety looks at the last queen
// visited, highest square first (with two queens, the lowest one). Positions
// where either can apply are left out.
bool readsInFixedOrder(const Position& pos) {
    for (int colour : {White, Black}) {
        if (pos.pieceCount[colour][Queen] > 1) return true;
        const Square king = pos.kingSquare[colour ^ 1];
        for (U64 rooks = pos.pieces[colour][Rook]; rooks; rooks &= rooks - 1) {
            const Square rook = std::countr_zero(rooks);
            if (rankOf(rook) == rankOf(king) && std::abs(fileOf(rook) - fileOf(king)) == 1) return true;
        }
    }
    return false;
}

std::vector<std::string> symmetryPositions() {
    std::vector<std::string> all = evaltest::epdPositions("perft.epd");
    for (const char* name : {"eval_openings.pgn", "eval_games.pgn"}) {
        const auto more = evaltest::pgnPositions(name);
        all.insert(all.end(), more.begin(), more.end());
    }
    return all;
}

// Evaluated with the default state: the lazy window wide open.
TEST(EvalSymmetry, MirroredPositionNegatesEveryTotal) {
    const auto positions = symmetryPositions();
    ASSERT_GT(positions.size(), 4000u) << "the data files give too few positions";
    int compared = 0;
    for (const std::string& fen : positions) {
        Board original(fen);
        Board mirrored(evaltest::mirrorFen(fen));
        ASSERT_EQ(evaltest::fenOf(*mirrored), evaltest::mirrorFen(evaltest::fenOf(*original))) << fen;
        if (!insideMaterialTable(*original) || readsInFixedOrder(*original)) continue;
        const EvalBreakdown a = evaluateBreakdown(*original);
        const EvalBreakdown b = evaluateBreakdown(*mirrored);
        ASSERT_EQ(a.exit, b.exit) << fen;
        EXPECT_EQ(a.material, -b.material) << fen;
        EXPECT_EQ(a.phase, b.phase) << fen;
        EXPECT_EQ(a.mgTotal, -b.mgTotal) << fen;
        EXPECT_EQ(a.egTotal, -b.egTotal) << fen;
        EXPECT_LE(std::abs(a.result - b.result), 2) << fen;
        if (a.mgTotal != -b.mgTotal || a.egTotal != -b.egTotal) {
            ADD_FAILURE() << "first asymmetric position: " << fen;
            return;
        }
        ++compared;
    }
    EXPECT_GT(compared, 4000);
}

// The lazy exit rounds the material down once, so the mirrored results
// differ by at most one centipawn.
TEST(EvalSymmetry, LazyExitIsSymmetricUpToOneRounding) {
    const EvalState window = evaltest::lazyWindow(-3, 4);
    for (const char* fen : {"4k3/8/8/8/8/8/PPPP4/4K3 w - -", "4k3/8/8/8/8/8/PPPP4/4K3 b - -",
                            "r3k3/8/8/8/8/8/8/4K3 w - -", "4k3/pppp4/8/8/8/8/8/4K3 w - -"}) {
        Board original(fen);
        Board mirrored(evaltest::mirrorFen(fen));
        const EvalBreakdown a = evaluateBreakdown(*original, window);
        const EvalBreakdown b = evaluateBreakdown(*mirrored, window);
        EXPECT_EQ(a.exit, EvalExit::Lazy) << fen;
        EXPECT_EQ(b.exit, EvalExit::Lazy) << fen;
        EXPECT_EQ(a.material, -b.material) << fen;
        EXPECT_LE(std::abs(a.result - b.result), 1) << fen;
    }
}

}  // namespace
