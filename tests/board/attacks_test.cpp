// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/board/fixtures.h"

using namespace board_test;

namespace {

class AttackTables : public ::testing::Test {};

TEST_F(AttackTables, StepsAndRaysStopAtTheEdge) {
    struct EdgeCase {
        const char* square;
        int direction;
    };
    const EdgeCase edges[] = {
        {"h4", East}, {"h4", NorthEast}, {"h4", SouthEast}, {"a5", West}, {"a5", NorthWest},
        {"a5", SouthWest}, {"d8", North}, {"d1", South}, {"h8", NorthEast}, {"a1", SouthWest},
    };
    for (const EdgeCase& e : edges) {
        SCOPED_TRACE(e.square);
        EXPECT_EQ(step[sq(e.square)][e.direction], 64) << "direction " << e.direction;
        EXPECT_EQ(ray[sq(e.square)][e.direction], 0u) << "direction " << e.direction;
        EXPECT_EQ(rayFrom[sq(e.square)][e.direction], bitOf[sq(e.square)]);
    }
    EXPECT_EQ(step[sq("h4")][North], sq("h5"));
    EXPECT_EQ(step[sq("a5")][East], sq("b5"));
    EXPECT_EQ(ray[sq("c1")][NorthWest], bitOf[sq("b2")] | bitOf[sq("a3")]);
    EXPECT_EQ(popCount(rookReach[sq("d4")]), 14);
    EXPECT_EQ(popCount(bishopReach[sq("d4")]), 13);
    for (int d = 0; d < 8; ++d) EXPECT_EQ(ray[64][d], ~U64(0));
    EXPECT_EQ(bitOf[64], 0u);
    EXPECT_EQ(notBitOf[64], 0u);
    EXPECT_EQ(notBitOf[sq("e4")], ~bitOf[sq("e4")]);
    // The rays of opposite directions never share a square.
    for (int s = 0; s < 64; ++s)
        for (int d = 0; d < 8; d += 2) EXPECT_EQ(ray[s][d] & ray[s][d + 1], 0u);
}

TEST_F(AttackTables, DirectionTo) {
    struct DirectionCase {
        const char* from;
        const char* to;
        int expected;
    };
    const DirectionCase cases[] = {
        {"e4", "e4", -1}, {"e4", "f6", -1}, {"g1", "f3", -1}, {"a1", "h7", -1},
        {"e1", "e8", North}, {"e8", "e2", South}, {"a4", "h4", East}, {"h4", "a4", West},
        {"h1", "a8", NorthWest}, {"a8", "h1", SouthEast}, {"a1", "h8", NorthEast}, {"h8", "b2", SouthWest},
        {"h1", "a2", -1},  // no wrap from the h-file to the a-file
    };
    for (const DirectionCase& c : cases)
        EXPECT_EQ(directionTo[sq(c.from)][sq(c.to)], c.expected) << c.from << " -> " << c.to;
}

TEST_F(AttackTables, LeaperAndPawnTables) {
    // Knight targets in delta order +15, -15, +6, -6, +17, -17, +10, -10.
    EXPECT_EQ(knightTargets[sq("g1")][0], sq("f3"));
    EXPECT_EQ(knightTargets[sq("g1")][1], sq("e2"));
    EXPECT_EQ(knightTargets[sq("g1")][2], sq("h3"));
    EXPECT_EQ(knightTargets[sq("g1")][3], -1);
    const Square d4Order[8] = {sq("c6"), sq("e2"), sq("b5"), sq("f3"), sq("e6"), sq("c2"), sq("f5"), sq("b3")};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(knightTargets[sq("d4")][i], d4Order[i]) << i;
    EXPECT_EQ(knightTargets[sq("d4")][8], -1);
    EXPECT_EQ(popCount(knightAttacks[sq("a1")]), 2);
    EXPECT_EQ(popCount(knightAttacks[sq("d4")]), 8);
    EXPECT_EQ(kingAttacks[sq("a1")], bitOf[sq("a2")] | bitOf[sq("b1")] | bitOf[sq("b2")]);
    EXPECT_EQ(popCount(kingAttacks[sq("h5")]), 5);

    for (int s = 0; s < 64; ++s) {
        if (rankOf(s) <= 1) {
            EXPECT_EQ(pawnAttackSources[White][s], 0u) << s;
        }
        if (rankOf(s) >= 6) {
            EXPECT_EQ(pawnAttackSources[Black][s], 0u) << s;
        }
    }
    EXPECT_EQ(pawnAttackSources[White][sq("e4")], bitOf[sq("d3")] | bitOf[sq("f3")]);
    EXPECT_EQ(pawnAttackSources[Black][sq("e4")], bitOf[sq("d5")] | bitOf[sq("f5")]);
    EXPECT_EQ(pawnAttackSources[White][sq("a3")], bitOf[sq("b2")]);
    EXPECT_EQ(pawnAttackSources[Black][sq("h6")], bitOf[sq("g7")]);
}

TEST_F(AttackTables, LineSpanAndDiagonalLength) {
    struct SpanCase {
        int a, b, line, expected;
    };
    const SpanCase cases[] = {
        {64, 64, 1, 7}, {64, 64, 3, 7}, {64, 64, 0, 0}, {64, 64, 2, 0},
        {sq("h1"), sq("a1"), 3, 5},   // rank: b1..g1 less the slider's own square
        {64, sq("a1"), 3, 6},         // towards the h-file edge
        {sq("h1"), 64, 3, 6},
        {sq("d8"), sq("d1"), 1, 5},
        {64, sq("d3"), 1, 4},         // d4..d8 less the slider
        {sq("d6"), 64, 1, 4},         // d1..d5 less the slider
        {sq("a7"), sq("g1"), 0, 4},   // b6 c5 (d4) e3 f2
        {sq("g1"), sq("a7"), 0, 4},   // symmetric
        {sq("h1"), sq("g2"), 0, -1},  // adjacent
        {sq("c3"), sq("a1"), 0, -1},  // not a multiple of 7
        {64, sq("g1"), 0, 5},         // f2..a7 less the slider
        {sq("a7"), 64, 0, 5},         // b6..g1 less the slider
        {sq("h8"), sq("a1"), 2, 5},
        {64, sq("a1"), 2, 6},
        {sq("h8"), 64, 2, 6},
    };
    for (const SpanCase& c : cases)
        EXPECT_EQ(lineSpan[c.a][c.b][c.line], c.expected) << c.a << " " << c.b << " line " << c.line;
    EXPECT_EQ(diagonalLength[sq("a1")][0], 0);
    EXPECT_EQ(diagonalLength[sq("a1")][1], 7);
    EXPECT_EQ(diagonalLength[sq("d4")][0], 6);
    EXPECT_EQ(diagonalLength[sq("d4")][1], 7);
}

TEST_F(AttackTables, KingZoneAim) {
    // King on e1: the zone is d1 f1 d2 e2 f2. From e8 the file reaches e2
    // first (direction south, distance 7); no diagonal from e8 meets the zone.
    EXPECT_EQ(kingZoneAim[sq("e1")][0][sq("e8")], sq("e2") << 8 | (South * 16 + 7));
    EXPECT_EQ(kingZoneAim[sq("e1")][1][sq("e8")], -1);
    // From a5 the south-east diagonal meets d2 (the highest square of the
    // intersection, nearest to a5).
    EXPECT_EQ(kingZoneAim[sq("e1")][1][sq("a5")], sq("d2") << 8 | (SouthEast * 16 + 4));
    // From h2 the west direction is the first to meet the zone: f2 nearest.
    EXPECT_EQ(kingZoneAim[sq("e1")][0][sq("h2")], sq("f2") << 8 | (West * 16 + 3));
    EXPECT_EQ(kingZoneAim[sq("a1")][0][sq("h8")], sq("b2") << 8 | (SouthWest * 16 + 7));
}

struct AttackerCase {
    const char* fen;
    const char* square;
    int colour;
    int expectedFind;  // square or 64
    int expectedCount;
};

TEST_F(AttackTables, FindAndCountAttackers) {
    const AttackerCase cases[] = {
        // Pawn before queen.
        {"4k3/8/8/8/4p3/3P4/8/4K2Q w - -", "e4", White, sq("d3"), 2},
        // Bishop d3 and queen c2 behind it on one diagonal.
        {"4k3/8/8/8/4p3/3B4/2Q5/4K3 w - -", "e4", White, sq("d3"), 2},
        // Pawn d3 with the queen behind it.
        {"4k3/8/8/8/4p3/3P4/2Q5/4K3 w - -", "e4", White, sq("d3"), 2},
        // A rook does not continue a diagonal battery.
        {"4k3/8/8/8/4p3/3B4/2R5/4K3 w - -", "e4", White, sq("d3"), 1},
        // Rook battery on the file; a bishop behind it does not count.
        {"4k3/8/8/8/4p3/8/4R3/4Q2K w - -", "e4", White, sq("e2"), 2},
        {"4k3/8/8/8/4p3/8/4R3/4B2K w - -", "e4", White, sq("e2"), 1},
        // Knights first, then a king only when adjacent.
        {"8/8/8/5K2/4p3/8/5N2/k7 w - -", "e4", White, sq("f2"), 2},
        {"8/8/8/6K1/4p3/8/8/k7 w - -", "e4", White, 64, 0},
        // Black pawns attack downwards.
        {"4k3/8/8/3p1p2/4P3/8/8/4K3 w - -", "e4", Black, sq("f5"), 2},
        // A blocked slider does not attack.
        {"r3k3/8/8/8/8/8/8/N3K3 w - -", "e1", Black, 64, 0},
        {"r3k3/8/8/8/8/8/8/R3K3 w - -", "a1", Black, sq("a8"), 1},
    };
    for (const AttackerCase& c : cases) {
        SCOPED_TRACE(c.fen);
        auto pos = positionFromFen(c.fen);
        if (isEmpty(pos->board[sq(c.square)])) {
            ADD_FAILURE() << "query square must be occupied";
            continue;
        }
        EXPECT_EQ(findAttacker(*pos, sq(c.square), c.colour), c.expectedFind);
        EXPECT_EQ(countAttackers(*pos, sq(c.square), c.colour), c.expectedCount);
        EXPECT_EQ(squareAttacked(*pos, sq(c.square), c.colour), c.expectedFind != 64);
    }
}

// Does the piece on from attack q? Walks the board square by square.
bool pieceAttacks(const Position& pos, Square from, Square q) {
    const PieceCode p = pos.board[from];
    const int t = typeOf(p), df = fileOf(q) - fileOf(from), dr = rankOf(q) - rankOf(from);
    switch (t) {
    case Pawn: return (df == 1 || df == -1) && dr == (colourOf(p) == White ? 1 : -1);
    case Knight: return (df * df + dr * dr) == 5;
    case King: return from != q && df >= -1 && df <= 1 && dr >= -1 && dr <= 1;
    default: break;
    }
    const bool straight = df == 0 || dr == 0, diagonal = df == dr || df == -dr;
    if (from == q || (!straight && !diagonal)) return false;
    if ((t == Rook && !straight) || (t == Bishop && !diagonal)) return false;
    const int sf = df > 0 ? 1 : df < 0 ? -1 : 0, sr = dr > 0 ? 1 : dr < 0 ? -1 : 0;
    for (Square s = from + sr * 8 + sf; s != q; s += sr * 8 + sf)
        if (!isEmpty(pos.board[s])) return false;
    return true;
}

TEST_F(AttackTables, QueriesAgreeWithBoardWalkOnPerftPositions) {
    const auto fens = perftFens();
    ASSERT_FALSE(fens.empty());
    for (const std::string& fen : fens) {
        SCOPED_TRACE(fen);
        auto pos = positionFromFen(fen.c_str());
        for (int q = 0; q < 64; ++q) {
            for (int c = 0; c < 2; ++c) {
                bool attacked = false;
                for (int s = 0; s < 64; ++s)
                    if (isColour(pos->board[s], c) && pieceAttacks(*pos, s, q)) attacked = true;
                ASSERT_EQ(squareAttacked(*pos, q, c), attacked) << "square " << q << " colour " << c;
                if (isEmpty(pos->board[q])) continue;
                const int found = findAttacker(*pos, q, c);
                ASSERT_EQ(found != 64, attacked) << "square " << q << " colour " << c;
                if (found != 64) {
                    ASSERT_TRUE(isColour(pos->board[found], c));
                    ASSERT_TRUE(pieceAttacks(*pos, found, q));
                }
                ASSERT_EQ(countAttackers(*pos, q, c) > 0, attacked);
            }
        }
    }
}

TEST_F(AttackTables, FirstPieceAlong) {
    auto pos = positionFromFen("4k3/8/8/8/1b6/8/5q2/R3K3 w - -");
    EXPECT_TRUE(firstPieceAlong(*pos, sq("d2"), SouthWest, White, Rook) == false);
    EXPECT_TRUE(firstPieceAlong(*pos, sq("c1"), West, White, Rook));
    EXPECT_FALSE(firstPieceAlong(*pos, sq("c1"), West, White, Bishop));
    EXPECT_TRUE(firstPieceAlong(*pos, sq("e1"), NorthEast, Black, Bishop));  // queen on f2
    EXPECT_TRUE(firstPieceAlong(*pos, sq("d2"), NorthWest, Black, Bishop));  // c3 then b4
    EXPECT_FALSE(firstPieceAlong(*pos, sq("d2"), NorthWest, White, Bishop));
    EXPECT_FALSE(firstPieceAlong(*pos, sq("h1"), East, White, Rook));       // edge
    EXPECT_FALSE(firstPieceAlong(*pos, sq("e2"), North, White, Rook));      // reaches the black king
}

}  // namespace
