// SPDX-License-Identifier: GPL-3.0-or-later
// The legal-move helper: the count of legal moves of positions with pins,
// checks and en passant (the perft counts of depth 1), the named move found
// only when it is legal, and the position given back unchanged.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/legal.h"
#include "board/notation.h"
#include "tests/board/fixtures.h"

namespace {

TEST(LegalMoves, CountsAndLookups) {
    const struct {
        const char* fen;
        int legal;
        const char* found;    // a legal move, by coordinates
        const char* refused;  // a generated move that leaves the king in check, or ""
    } cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 20, "g1f3", ""},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 48, "e1c1", ""},
        // the e2 knight is pinned by the rook on e7
        {"4k3/4r3/8/8/8/5N2/4N3/4K3 w - - 0 1", 11, "f3d4", "e2d4"},
        // in check from a protected rook: the king steps aside and may not take it
        {"4k3/4q3/8/8/8/8/4r3/4K3 w - - 0 1", 2, "e1d1", "e1e2"},
        // the en-passant capture would open the fifth rank to the rook
        {"8/8/8/K1pP3r/8/8/8/7k w - c6 0 1", 5, "d5d6", "d5c6"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", 9, "b7b8b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        auto pos = board_test::positionFromFen(c.fen);
        const U64 key = pos->key;
        LegalMoves legal;
        generateLegalMoves(*pos, legal);
        EXPECT_EQ(legal.count, c.legal);
        Move parsed = 0;
        ASSERT_TRUE(parseCoordMove(*pos, c.found, &parsed));
        const Move found = findLegalMove(*pos, parsed);
        EXPECT_NE(found, 0u);
        EXPECT_NE(std::find(legal.move, legal.move + legal.count, found), legal.move + legal.count);
        if (c.refused[0]) {
            ASSERT_TRUE(parseCoordMove(*pos, c.refused, &parsed));
            EXPECT_EQ(findLegalMove(*pos, parsed), 0u);
        }
        EXPECT_EQ(pos->key, key);
        EXPECT_TRUE(board_test::isConsistent(*pos));
    }
}

}  // namespace
