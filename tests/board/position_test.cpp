// SPDX-License-Identifier: GPL-3.0-or-later
#include <set>
#include <string>

#include "common/settings.h"
#include "tests/board/fixtures.h"
#include "tests/platform/captured_output.h"

using namespace board_test;

namespace {

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Key of the position built from the definition, independently of set-up.
U64 keyFromScratch(const Position& pos) {
    U64 key = 0;
    for (int s = 0; s < 64; ++s)
        if (!isEmpty(pos.board[s])) key ^= pieceKeys[colourOf(pos.board[s])][typeOf(pos.board[s])][s];
    key ^= castleKeys[pos.castling];
    if (pos.epSquare != -1) key ^= epKeys[pos.epSquare];
    if (pos.side == White) key ^= sideKey;
    return key;
}

TEST(PositionKeys, ZobristConstantsAreExact) {
    EXPECT_EQ(pieceKeys[White][Pawn][0], 0x3ecdb9b0a74e44b0ULL);
    EXPECT_EQ(pieceKeys[White][Pawn][1], 0x1c65dbe348e094c4ULL);
    EXPECT_EQ(pieceKeys[White][Pawn][2], 0x4ac2f7be56fb6fe6ULL);
    EXPECT_EQ(pieceKeys[Black][Pawn][0], 0x10fb01e67f1e7360ULL);
    EXPECT_EQ(castleKeys[15], 0x07423bf4233aefd9ULL);
    EXPECT_EQ(castleKeys[0], 0x2b25d16c85662b7bULL);
    EXPECT_EQ(sideKey, 0xc139b61d3da793b1ULL);
}

TEST(PositionKeys, AllKeysDistinctAndEnPassantKeysOnlyOnRanks3And6) {
    std::set<U64> seen;
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 6; ++t)
            for (int s = 0; s < 64; ++s) seen.insert(pieceKeys[c][t][s]);
    for (U64 k : castleKeys) seen.insert(k);
    for (int s = 0; s < 64; ++s) {
        const bool targetRank = rankOf(s) == 2 || rankOf(s) == 5;
        EXPECT_EQ(epKeys[s] != 0, targetRank) << "square " << s;
        if (targetRank) seen.insert(epKeys[s]);
    }
    seen.insert(sideKey);
    EXPECT_EQ(seen.size(), 768u + 16u + 16u + 1u);
    EXPECT_EQ(seen.count(0), 0u);
}

TEST(PositionSetup, StartPosition) {
    auto pos = newPosition();
    EXPECT_EQ(setInitialPositionOn(*pos), NotInCheck);
    EXPECT_TRUE(isConsistent(*pos));
    EXPECT_EQ(pos->materialKey, 531436);
    EXPECT_EQ(pos->key, keyFromScratch(*pos));
    EXPECT_EQ(pos->castling, 15);
    EXPECT_EQ(pos->epSquare, -1);
    EXPECT_EQ(pos->pieceTotal, 32);
    EXPECT_EQ(pos->nonPawnMaterial[White], 2 * 300 + 2 * 300 + 2 * 500 + 1000);
    EXPECT_EQ(pos->kingSquare[Black], sq("e8"));
    // The FEN of the start position builds the same record.
    auto fromFen = positionFromFen(StartFen);
    EXPECT_EQ(pos->castleRookSquare[White][0], sq("h1"));
    EXPECT_EQ(pos->castleRookSquare[White][1], sq("a1"));
    EXPECT_EQ(pos->castleRookSquare[Black][0], sq("h8"));
    EXPECT_EQ(pos->castleRookSquare[Black][1], sq("a8"));
    for (int s = 0; s < 64; ++s) {
        int expected = 15;
        if (s == sq("e1")) expected = 12;
        if (s == sq("h1")) expected = 14;
        if (s == sq("a1")) expected = 13;
        if (s == sq("e8")) expected = 3;
        if (s == sq("h8")) expected = 11;
        if (s == sq("a8")) expected = 7;
        EXPECT_EQ(pos->castleMask[s], expected) << "square " << s;
        EXPECT_EQ(fromFen->castleMask[s], expected) << "square " << s;
    }
    EXPECT_TRUE(sameBoardState(*pos, *fromFen));
}

TEST(PositionSetup, ARefusedFenLeavesThePositionAsItWas) {
    auto game = std::make_unique<Position>();
    setInitialPositionOn(*game);
    EXPECT_TRUE(isConsistent(*game));
    EXPECT_EQ(game->materialKey, 531436);
    EXPECT_TRUE(setPositionFromFenOn(*game, "4k3/8/8/8/8/8/8/4K2R b K -"));
    EXPECT_EQ(game->side, Black);
    EXPECT_EQ(game->pieceTotal, 3);
    EXPECT_FALSE(setPositionFromFenOn(*game, "not a position"));
    EXPECT_EQ(game->pieceTotal, 3);
}

struct FenFieldsCase {
    const char* fen;
    int side;
    int castling;
    int epSquare;
};

TEST(PositionSetup, LenientFieldsAfterTheBoard) {
    const FenFieldsCase cases[] = {
        // Board field only: white to move with all four rights.
        {"r3k2r/8/8/8/8/8/8/R3K2R", White, 15, -1},
        // Ends after the side field: no rights.
        {"r3k2r/8/8/8/8/8/8/R3K2R b", Black, 0, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w   ", White, 0, -1},
        // Ends right after the castling field.
        {"r3k2r/8/8/8/8/8/8/R3K2R w Kq", White, 1 | 8, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R B kQ -", Black, 4 | 2, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R  \t b \t KQkq\t-  0 1", Black, 15, -1},
        // Unknown side letter means white; an unknown character ends castling.
        {"r3k2r/8/8/8/8/8/8/R3K2R x KQ", White, 3, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KZq -", White, 1, -1},
        {"r3k2r/8/8/8/8/8/8/R3K2R w - -", White, 0, -1},
        // En passant: e3 is taken with the double-pushed pawn in front, even
        // when no pawn can capture it.
        {"4k3/8/8/8/4P3/8/8/4K3 b - e3", Black, 0, 20},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", White, 0, 43},
        // Malformed or inconsistent en-passant fields mean none.
        {"4k3/8/8/8/4P3/8/8/4K3 b - e9", Black, 0, -1},
        {"4k3/8/8/8/4P3/8/8/4K3 b - i3", Black, 0, -1},
        {"4k3/8/8/8/4P3/8/8/4K3 b - e", Black, 0, -1},
        {"4k3/8/8/8/4P3/8/8/4K3 w - e3", White, 0, -1},
        {"4k3/8/8/8/8/8/8/4K3 b - e3", Black, 0, -1},
        {"4k3/8/8/8/4P3/4N3/8/4K3 b - e3", Black, 0, -1},
        // Legality is the caller's business: the side not to move may stand in check.
        {"4k3/4R3/8/8/8/8/8/4K3 w", White, 0, -1},
    };
    for (const FenFieldsCase& c : cases) {
        SCOPED_TRACE(c.fen);
        auto pos = positionFromFen(c.fen);
        EXPECT_TRUE(isConsistent(*pos));
        EXPECT_EQ(pos->side, c.side);
        EXPECT_EQ(pos->xside, 1 - c.side);
        EXPECT_EQ(pos->castling, c.castling);
        EXPECT_EQ(pos->epSquare, c.epSquare);
        EXPECT_EQ(pos->fifty, 0);
        EXPECT_EQ(pos->key, keyFromScratch(*pos));
    }
}

TEST(PositionSetup, UnusableBoardFieldChangesNothing) {
    const std::string longSlashes(5000, '/');
    const std::string longDigits(5000, '1');
    const std::string longTail = "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1 " + std::string(5000, 'K');
    const char garbage[] = {'\xff', '\x80', '\x01', '8', '/', '\x7f', '\0'};
    const char* cases[] = {
        "",
        "   ",
        "8/8/8/8/8/8/8",                          // seven ranks
        "4k3/8/8/8/8/8/8/4K3/8",                  // a piece square past h1
        "4k3/8/8/8/8/8/8/4K2",                    // one square short
        "4k3/8/8/8/8/8/8/4K4",                    // digit past the last square
        "4k3/8/8/8/8/8/8/4K3N",                   // piece past the last square
        "rnbqkbnr/ppp/ppppp/8/8/8/PPPPPPPP/RNBQKBNR w",  // '/' inside a rank
        "4k3/8/8/8/8/8/8/8",                      // no white king
        "4k3/8/8/8/8/8/8/3KK3",                   // two white kings
        "P3k3/8/8/8/8/8/8/4K3",                   // pawn on rank 8
        "4k3/8/8/8/8/8/8/p3K3",                   // pawn on rank 1
        garbage,
        longSlashes.c_str(),
        longDigits.c_str(),
    };
    auto pos = positionFromFen("r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6");
    auto before = newPosition();
    copyPosition(*before, *pos);
    for (const char* fen : cases) {
        SCOPED_TRACE(fen);
        EXPECT_FALSE(setPositionFromFenOn(*pos, fen));
        EXPECT_TRUE(sameBoardState(*pos, *before));
    }
    EXPECT_FALSE(setPositionFromFenOn(*pos, nullptr));
    EXPECT_TRUE(sameBoardState(*pos, *before));
    // Text after the fields is never read past its terminator.
    EXPECT_TRUE(setPositionFromFenOn(*pos, longTail.c_str()));
    EXPECT_EQ(pos->castling, 15);
}

TEST(PositionSetup, SeparatorsOnlyBetweenRanksAreSkipped) {
    // Any character other than a piece letter or digit is skipped where a rank
    // is complete, so unusual separators still read as a board.
    auto pos = positionFromFen("4k3|8|8|8|8|8|8|4K3 b");
    EXPECT_EQ(pos->kingSquare[White], sq("e1"));
    EXPECT_EQ(pos->side, Black);
    // Letters between B and R that name no piece are pawns.
    auto pawns = positionFromFen("4k3/8/8/8/8/8/CdP5/4K3 w");
    EXPECT_EQ(pawns->board[sq("a2")], makeCode(White, Pawn));
    EXPECT_EQ(pawns->board[sq("b2")], makeCode(Black, Pawn));
    EXPECT_EQ(pawns->board[sq("c2")], makeCode(White, Pawn));
}

TEST(PositionSetup, CastlingRooksAndFileLetters) {
    // A second rook on the same side does not replace the corner rook.
    auto pos = positionFromFen("r3k1rr/8/8/8/8/8/8/RR2K2R w KQkq -");
    EXPECT_EQ(pos->castleRookSquare[White][1], sq("a1"));
    EXPECT_EQ(pos->castleRookSquare[White][0], sq("h1"));
    EXPECT_EQ(pos->castleRookSquare[Black][0], sq("h8"));
    EXPECT_EQ(pos->castleRookSquare[Black][1], sq("a8"));
    EXPECT_EQ(pos->castleMask[sq("b1")], 15);
    EXPECT_EQ(pos->castleMask[sq("g8")], 15);

    // File letters before any of K Q k q designate rooks and give the right;
    // the caller learns that castling is now written as king takes rook.
    settings.optionFlags &= ~FlagKingTakesRook;
    bool rookFiles = true;
    ASSERT_TRUE(setPositionFromFenOn(*pos, "r3k1rr/8/8/8/8/8/8/RR2K2R w KQkq -", nullptr, &rookFiles));
    EXPECT_FALSE(rookFiles);
    ASSERT_TRUE(setPositionFromFenOn(*pos, "rr2k2r/8/8/8/8/8/8/R3K1R1 w GAhb -", nullptr, &rookFiles));
    EXPECT_TRUE(rookFiles);
    EXPECT_EQ(pos->castling, 15);
    EXPECT_EQ(pos->castleRookSquare[White][0], sq("g1"));
    EXPECT_EQ(pos->castleRookSquare[White][1], sq("a1"));
    EXPECT_EQ(pos->castleRookSquare[Black][0], sq("h8"));
    EXPECT_EQ(pos->castleRookSquare[Black][1], sq("b8"));
    EXPECT_EQ(pos->castleMask[sq("g1")], 15 & ~WhiteShort);
    EXPECT_EQ(pos->castleMask[sq("b8")], 15 & ~BlackLong);
    EXPECT_EQ(pos->castleMask[sq("a8")], 15);
    EXPECT_FALSE(hasFlag(FlagKingTakesRook));  // set-up writes no setting
    EXPECT_EQ(pos->key, keyFromScratch(*pos));

    // After K Q k q a file letter re-designates for the colour of the last
    // such letter, without changing the rights.
    ASSERT_TRUE(setPositionFromFenOn(*pos, "4k3/8/8/8/8/8/8/RR2K2R w KQb -", nullptr, &rookFiles));
    EXPECT_FALSE(rookFiles);
    EXPECT_EQ(pos->castling, 3);
    EXPECT_EQ(pos->castleRookSquare[White][1], sq("b1"));
    EXPECT_EQ(pos->castleMask[sq("b1")], 15 & ~WhiteLong);

    // With the king off its home rank a designation compares squares (h1 is
    // below e2: the long side) and a re-designation compares files.
    pos = positionFromFen("4k3/8/8/8/8/8/4K3/R6R w H -");
    EXPECT_EQ(pos->castling, WhiteLong);
    EXPECT_EQ(pos->castleRookSquare[White][1], sq("h1"));
    pos = positionFromFen("4k3/8/8/8/8/8/4K3/R6R w KH -");
    EXPECT_EQ(pos->castling, WhiteShort);
    EXPECT_EQ(pos->castleRookSquare[White][0], sq("h1"));
    EXPECT_EQ(pos->castleRookSquare[White][1], sq("a1"));

    // A letter naming a square without that colour's rook is ignored.
    ASSERT_TRUE(setPositionFromFenOn(*pos, "4k3/8/8/8/8/8/8/4K2R w C -", nullptr, &rookFiles));
    EXPECT_FALSE(rookFiles);
    EXPECT_EQ(pos->castling, 0);
    EXPECT_EQ(pos->castleRookSquare[White][1], -1);
}

TEST(PositionSetup, CastlingGeometryBelongsToEachRecord) {
    // Setting up a second record leaves the first one's rooks and mask alone.
    auto designated = positionFromFen("rr2k2r/8/8/8/8/8/8/R3K1R1 w GAhb -");
    auto standard = positionFromFen(StartFen);
    EXPECT_EQ(designated->castleRookSquare[White][0], sq("g1"));
    EXPECT_EQ(designated->castleMask[sq("g1")], 15 & ~WhiteShort);
    EXPECT_EQ(designated->castleMask[sq("h1")], 15);
    EXPECT_EQ(standard->castleRookSquare[White][0], sq("h1"));
    EXPECT_EQ(standard->castleMask[sq("g1")], 15);
}

TEST(PositionSetup, BoardBeyondSquare63AndNeighbourEdges) {
    auto pos = positionFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    for (int s = 64; s < 128; ++s) EXPECT_EQ(pos->board[s], Empty);
    EXPECT_EQ(pos->neighbour[sq("e1")][North], sq("e8"));
    EXPECT_EQ(pos->neighbour[sq("e8")][South], sq("e1"));
    for (int d : {South, East, West, NorthWest, NorthEast, SouthEast, SouthWest})
        EXPECT_EQ(pos->neighbour[sq("e1")][d], 64) << "direction " << d;
}

// Nearest occupied square by walking, for any square.
int walkNeighbour(const Position& pos, Square s, int d) {
    int n = step[s][d];
    while (n != 64 && !(pos.occupied & bitOf[n])) n = step[n][d];
    return n;
}

TEST(PositionSetup, PlaceAndLiftKeepNeighbourRowsExact) {
    auto pos = positionFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    // A fixed pseudo-random walk of places and lifts of extra white knights.
    U64 state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 3000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        const Square s = Square(state % 64);
        if (s == pos->kingSquare[White] || s == pos->kingSquare[Black]) continue;
        if (pos->occupied & bitOf[s])
            liftPiece(*pos, s, White, Knight);
        else
            placePiece(*pos, s, White, Knight);
        for (int q = 0; q < 64; ++q) {
            if (!(pos->occupied & bitOf[q])) continue;
            for (int d = 0; d < 8; ++d)
                ASSERT_EQ(pos->neighbour[q][d], walkNeighbour(*pos, q, d)) << "step " << i << " square " << q;
        }
    }
    EXPECT_EQ(pos->colourOcc[White], pos->pieces[White][Knight] | bitOf[pos->kingSquare[White]]);
}

struct CheckCase {
    const char* fen;
    int expected;
};

TEST(PositionSetup, ComputeCheckers) {
    const CheckCase cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - -", NotInCheck},
        {"4k3/8/8/8/8/3n4/8/4K3 w - -", sq("d3")},
        {"4k3/8/8/8/8/8/3p4/4K3 w - -", sq("d2")},
        {"4k3/4r3/8/8/8/8/8/4K3 w - -", sq("e7")},
        // A queen behind the checking rook is a battery, not a second check.
        {"4k3/4q3/4r3/8/8/8/8/4K3 w - -", sq("e6")},
        {"4k3/8/8/8/1q6/2b5/8/4K3 w - -", sq("c3")},
        // Knight and rook: double check.
        {"4k3/4r3/8/8/8/3n4/8/4K3 w - -", int(unsigned(sq("d3")) | DoubleCheckBit)},
        // Rook on the file and bishop on the diagonal.
        {"4k3/4r3/8/8/1b6/8/8/4K3 w - -", int(unsigned(sq("e7")) | DoubleCheckBit)},
        // Black to move, checked by a white pawn.
        {"8/8/8/8/8/8/8/4K2k b - -", NotInCheck},
        {"4k3/3P4/8/8/8/8/8/4K3 b - -", sq("d7")},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.fen);
        auto pos = positionFromFen(c.fen);
        EXPECT_EQ(pos->checkers[0], c.expected);
        EXPECT_EQ(computeCheckers(*pos), c.expected);
    }
}

TEST(PositionSetup, PrintBoard) {
    auto pos = std::make_unique<Position>();
    setPositionFromFenOn(*pos, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    CapturedOutput output;
    printBoard(*pos);
    EXPECT_EQ(output.take(),
              "r . . . k . . r\n"
              "p . p p q p b .\n"
              "b n . . p n p .\n"
              ". . . P N . . .\n"
              ". p . . P . . .\n"
              ". . N . . Q . p\n"
              "P P P B B P P P\n"
              "R . . . K . . R\n");
}

TEST(PositionCopy, CopiesBoardStateAndHistory) {
    auto pos = positionFromFen(StartFen);
    ASSERT_EQ(makeMove(*pos, mv(sq("g1"), sq("f3"))), 1);
    ASSERT_EQ(makeMove(*pos, mv(sq("b8"), sq("c6"))), 1);
    auto copy = newPosition();
    copyPosition(*copy, *pos);
    EXPECT_TRUE(sameBoardState(*copy, *pos));
    EXPECT_TRUE(isConsistent(*copy));
    unmakeMove(*copy);
    unmakeMove(*copy);
    EXPECT_TRUE(sameBoardState(*copy, *positionFromFen(StartFen)));
}

TEST(PositionIsOk, DetectsEachKindOfCorruption) {
    struct Corruption {
        const char* what;
        void (*apply)(Position&);
    };
    const Corruption cases[] = {
        {"board entry", [](Position& p) { p.board[sq("a2")] = Empty; }},
        {"board past 63", [](Position& p) { p.board[70] = makeCode(White, Pawn); }},
        {"pieceCount", [](Position& p) { p.pieceCount[Black][Knight]++; }},
        {"pieceTotal", [](Position& p) { p.pieceTotal--; }},
        {"nonPawnMaterial", [](Position& p) { p.nonPawnMaterial[White] += 1; }},
        {"materialKey", [](Position& p) { p.materialKey ^= 1; }},
        {"occupied", [](Position& p) { p.occupied ^= bitOf[sq("e4")]; }},
        {"colourOcc", [](Position& p) { p.colourOcc[Black] ^= bitOf[sq("e2")]; }},
        {"pieces", [](Position& p) { p.pieces[White][Rook] ^= bitOf[sq("a1")] | bitOf[sq("b1")]; }},
        {"pawnFiles", [](Position& p) { p.pawnFiles[White][0] = 1; }},
        {"kingSquare", [](Position& p) { p.kingSquare[Black] = sq("d8"); }},
        {"key", [](Position& p) { p.key ^= 1; }},
        {"pawnKey", [](Position& p) { p.pawnKey ^= U64(1) << 40; }},
        {"neighbour", [](Position& p) { p.neighbour[sq("d1")][North] = sq("d7"); }},
        {"side", [](Position& p) { p.xside = p.side; }},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.what);
        auto pos = positionFromFen(StartFen);
        ASSERT_TRUE(isConsistent(*pos));
        c.apply(*pos);
        EXPECT_FALSE(positionIsOk(*pos));
    }
}

}  // namespace

// More men than a game can reach are refused with their reason; the most a
// game can reach (eight pawns, sixteen men, nine queens or ten of another
// piece) is set up, and its material key stays exact through a capture and
// its take-back: the balance (at most 120 pawns) fits the key's top byte.
TEST(PositionSetup, MaterialNoGameCanReachIsRefused) {
    struct Refused {
        const char* fen;
        const char* reason;
    };
    const Refused refused[] = {
        {"4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -", "more than eight pawns of one colour"},
        {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", "more than eight pawns of one colour"},
        {"QQQQQQQQ/QQQQQQQQ/pppppppp/8/8/7k/2K5/r7 w - -", "more pieces of one kind than promotions give"},
        {"QQQQQQQQ/QQ6/8/8/8/8/8/K6k w - -", "more pieces of one kind than promotions give"},
        {"NNNNNNNN/NNN5/8/8/8/8/8/K6k w - -", "more pieces of one kind than promotions give"},
        {"QQQQQQQQ/QRRRRRRR/8/8/8/8/7P/K6k w - -", "more than sixteen men of one colour"},
        {"rrrrrrrr/rrbbnnqq/8/8/8/8/p7/K6k w - -", "more than sixteen men of one colour"},
        {"4k3/8/8/8/8/8/8/8 w - -", "not one king of each colour"},
        {"P3k3/8/8/8/8/8/8/4K3 w - -", "a pawn on the first or last rank"},
        {"4k3/8/8/8 w - -", "the board field does not fill 64 squares"},
    };
    auto pos = positionFromFen("4k3/8/8/8/8/8/8/4K3 w - -");
    for (const Refused& r : refused) {
        const char* reason = nullptr;
        EXPECT_FALSE(setPositionFromFenOn(*pos, r.fen, &reason)) << r.fen;
        EXPECT_STREQ(reason, r.reason) << r.fen;
        EXPECT_EQ(pos->pieceTotal, 2) << r.fen;
    }
    for (const char* fen : {"QQQQQQQQ/QRRRRRR1/8/8/8/8/8/K6k w - -", "RRRRRRRR/RR6/8/8/8/8/8/K6k w - -",
                            "K7/8/8/8/8/8/pppppppp/nnnnnnnk b - -", "rrbbnnqk/pppppppp/8/8/8/8/8/K7 w - -"}) {
        const char* reason = nullptr;
        EXPECT_TRUE(setPositionFromFenOn(*pos, fen, &reason)) << fen << ": " << (reason ? reason : "");
        EXPECT_TRUE(isConsistent(*pos)) << fen;
    }

    pos = positionFromFen("QQQQQQQQ/QRRRRRR1/7r/8/8/8/8/K6k w - -");
    EXPECT_EQ(pos->pieceCount[White][Queen], 9);
    const std::uint32_t expected = 9u * std::uint32_t(materialKeyValue[White][Queen]) +
                                   6u * std::uint32_t(materialKeyValue[White][Rook]) +
                                   std::uint32_t(materialKeyValue[Black][Rook]);
    EXPECT_EQ(std::uint32_t(pos->materialKey), expected);
    EXPECT_EQ(std::int8_t(std::uint32_t(pos->materialKey) >> 24), 115);
    Move capture = makeMoveWord(sq("h8"), sq("h6"), CaptureFlag);  // Qh8xh6
    ASSERT_EQ(makeMove(*pos, capture), 1);
    EXPECT_TRUE(isConsistent(*pos));
    EXPECT_EQ(std::int8_t(std::uint32_t(pos->materialKey) >> 24), 120);
    unmakeMove(*pos);
    EXPECT_TRUE(isConsistent(*pos));
    EXPECT_EQ(std::uint32_t(pos->materialKey), expected);
}
