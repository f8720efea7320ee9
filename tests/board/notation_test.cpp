// SPDX-License-Identifier: GPL-3.0-or-later
// Move notation: writing coordinates and SAN, reading them back, short and
// malformed texts, the completion of stored moves and the pin test.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "common/settings.h"
#include "tests/board/fixtures.h"

namespace {

// Reading: the text, and the coordinates of the expected move ("" = rejected).
struct ReadCase {
    const char* fen;
    const char* text;
    const char* expected;
    std::initializer_list<const char*> played = {};
};

using Reader = int (*)(const Position&, const char*, Move*);

// Runs a reader on a copy of the text in a heap block of exactly its size,
// so that any read past the terminator is an out-of-bounds access.
int readExact(Reader reader, const Position& pos, const std::string& text, Move* out) {
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return reader(pos, copy.get(), out);
}

class Notation : public ::testing::Test {
protected:
    void SetUp() override {
        pos_ = std::make_unique<Position>();
        list_ = board_test::newMoveStack();
        savedFlags_ = settings.optionFlags;
    }
    void TearDown() override { settings.optionFlags = savedFlags_; }

    // The position of `fen`, then the moves of `played` (coordinates) made.
    Position& load(const char* fen, std::initializer_list<const char*> played = {}) {
        setPositionFromFenOn(*pos_, fen);
        for (const char* coord : played) {
            EXPECT_EQ(makeMove(*pos_, generated(coord)), 1) << fen << " " << coord;
        }
        return *pos_;
    }

    // The generated move whose coordinate text is `coord`, or the null move.
    Move generated(const char* coord) { return board_test::generatedMove(*pos_, *list_, coord); }

    template <std::size_t N>
    void expectReads(Reader reader, const ReadCase (&cases)[N]) {
        for (const ReadCase& c : cases) {
            Position& pos = load(c.fen, c.played);
            Move m = 0xDEADu;
            const int ok = readExact(reader, pos, c.text, &m);
            if (!*c.expected) {
                EXPECT_EQ(ok, 0) << c.fen << " \"" << c.text << "\"";
                continue;
            }
            ASSERT_EQ(ok, 1) << c.fen << " \"" << c.text << "\"";
            EXPECT_EQ(m, generated(c.expected)) << c.fen << " \"" << c.text << "\" read as " << moveToCoord(m);
        }
    }

    std::unique_ptr<Position> pos_;
    std::unique_ptr<MoveStack> list_;
    std::uint32_t savedFlags_ = 0;
};


constexpr Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// The xboard form writes the promotion piece in upper case, UCI's in lower
// case; both write everything else alike.
TEST_F(Notation, CoordinateText) {
    struct Case {
        Move move;
        const char* xboard;
        const char* uci;
    };
    const Case cases[] = {
        {makeMoveWord(sq("e7"), sq("e8"), 0x12000000 | 4 << 16), "e7e8Q", "e7e8q"},
        {makeMoveWord(sq("a2"), sq("a1"), 0x12000000 | 1 << 16), "a2a1N", "a2a1n"},
        {makeMoveWord(sq("b7"), sq("a8"), 0x12000000 | 3 << 16), "b7a8R", "b7a8r"},
        {makeMoveWord(sq("e2"), sq("e4"), 0x18000000), "e2e4", "e2e4"},
        {makeMoveWord(sq("e1"), sq("g1"), ShortCastleFlag), "e1g1", "e1g1"},
        {makeMoveWord(sq("e8"), sq("c8"), LongCastleFlag), "e8c8", "e8c8"},
        {NullMove, "a1a1", "a1a1"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(moveToCoord(c.move), c.xboard);
        // each writer has a buffer of its own: the other's next text leaves it
        const char* uci = moveToUci(c.move);
        moveToCoord(NullMove);
        EXPECT_STREQ(uci, c.uci);
    }
}

TEST_F(Notation, WritersReuseTheirBuffer) {
    Position& pos = load("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    const char* first = moveToCoord(makeMoveWord(sq("e2"), sq("e4")));
    const char* second = moveToCoord(makeMoveWord(sq("d2"), sq("d4")));
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "d2d4");
    const char* san1 = moveToSan(pos, generated("g1f3"));
    const char* san2 = moveToSan(pos, generated("b1c3"));
    EXPECT_EQ(san1, san2);
    EXPECT_STREQ(san1, "Nc3");
}

// Both SAN forms of each move: the engine's own (one character per other
// piece of the kind that reaches the square, pins not considered, no check
// mark) and the standard one (among legal moves only, check and mate marks),
// which reads back to the same move.
TEST_F(Notation, SanText) {
    struct Case {
        const char* fen;
        const char* coord;
        const char* san;
        const char* standard;
        std::initializer_list<const char*> played = {};
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "a1f1", "Raf1", "Raf1"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "h1f1", "Rhf1", "Rhf1"},
        {"4k3/8/8/R7/8/8/4K3/R7 w - - 0 1", "a1a3", "R1a3", "R1a3"},
        {"4k3/8/8/R7/8/8/4K3/R7 w - - 0 1", "a5a3", "R5a3", "R5a3"},
        // the pinned knight on f3 still asks for a disambiguation, but not among legal moves
        {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "b1d2", "Nbd2", "Nd2"},
        {"4k3/4r3/8/8/8/5N2/4N3/4K3 w - - 0 1", "f3d4", "Nfd4", "Nd4"},
        // one character for each other knight that reaches the square
        {"4k3/8/8/8/8/5N2/8/1N3NK1 w - - 0 1", "b1d2", "Nbbd2", "Nbd2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2", "Nbd2"},
        {"1k6/8/8/8/Q6Q/8/8/Q3K3 w - - 0 1", "a4d4", "Qa4d4", "Qa4d4"},
        {"4k3/8/8/3p4/8/4N3/8/4K3 w - - 0 1", "e3d5", "Nxd5", "Nxd5"},
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "e5d6", "exd6", "exd6", {"d7d5"}},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", "e8=Q", "e8=Q+"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8N", "b8=N", "b8=N"},
        {"4k3/8/8/8/8/8/1p6/R3K3 b - - 0 1", "b2a1N", "bxa1=N", "bxa1=N"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "O-O", "O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "O-O-O", "O-O-O"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8c8", "O-O-O", "O-O-O"},
        {"7k/8/8/8/8/8/8/R3K3 w Q - 0 1", "e1c1", "O-O-O", "O-O-O"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e4", "e4"},
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", "e1d2", "Kd2", "Kd2"},
        {"4k3/8/8/8/8/8/8/Q3K2Q w - - 0 1", "a1d4", "Qd4", "Qd4"},
        {"4k3/8/8/8/8/8/8/Q2QK3 w - - 0 1", "a1b2", "Qb2", "Qb2"},
        {"4k3/8/8/8/8/8/Q7/Q3K3 w - - 0 1", "a1b1", "Q1b1", "Q1b1"},
        {"6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8", "Ra8#"},
        {"6k1/8/8/8/8/8/8/R5K1 w - - 0 1", "a1a8", "Ra8", "Ra8+"},
    };
    for (const Case& c : cases) {
        Position& pos = load(c.fen, c.played);
        const Move m = generated(c.coord);
        ASSERT_NE(m, NullMove) << c.fen << " " << c.coord;
        EXPECT_STREQ(moveToSan(pos, m), c.san) << c.fen << " " << c.coord;
        EXPECT_STREQ(moveToStandardSan(pos, m), c.standard) << c.fen << " " << c.coord;
        EXPECT_EQ(readLegalMove(pos, c.standard), m) << c.standard;
        EXPECT_EQ(readLegalMove(pos, c.coord), m) << c.coord;
    }
}

TEST_F(Notation, ParseSanMove) {
    const ReadCase cases[] = {
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbd2", "b1d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "N1d2", "b1d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nfd2", "f3d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "N3d2", "f3d2"},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd2", "f3d2"},  // first in knight-table order
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd3", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nb1d2", "b1d2"},
        // a pinned knight is never chosen
        {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "Nd2", "b1d2"},
        {"4k3/8/8/3b4/8/5N2/8/1N5K w - - 0 1", "Nfd2", ""},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "Raf1", "a1f1"},
        {"4k3/8/8/8/8/8/4K3/R6R w - - 0 1", "Rhf1", "h1f1"},
        {"4k3/8/8/R7/8/8/4K3/R7 w - - 0 1", "R1a3", "a1a3"},
        {"4k3/8/8/R7/8/8/4K3/R7 w - - 0 1", "R5a3", "a5a3"},
        // a pinned rook may move along the pin, not off it
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "Re5", "e2e5"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "Rxe7", "e2e7"},
        {"4k3/4r3/8/8/8/8/4R3/4K3 w - - 0 1", "Rd2", ""},
        {"4k3/8/8/8/8/8/8/Q2QK3 w - - 0 1", "Qb2", "a1b2"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e3", "e2e3"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", "d5", "d7d5"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Nf3", "g1f3"},
        {"rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2", "exd5", "e4d5"},
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "exd6", "e5d6", {"d7d5"}},
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "exd6e.p.", "e5d6", {"d7d5"}},
        // without the en-passant square the same text is a plain capture
        {"4k3/8/3p4/4P3/8/8/8/4K3 w - - 0 1", "exd6", "e5d6"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=Q", "e7e8Q"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8Q+", "e7e8Q"},
        {"3rk3/4P3/8/8/8/8/8/4K3 w - - 0 1", "exd8=N#", "e7d8N"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O+", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "o-o-o", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "O-O", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O!?", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Kf1", "e1f1"},
        // castling is written in full, and nothing but marks follows it
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0000", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "Oxyz", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O-O", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-O", ""},
        // a promotion names a piece other than the king, and only on the last rank
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8", ""},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e8=K", ""},
        {"k7/8/8/8/8/8/4P3/4K3 w - - 0 1", "e4Q", ""},
        // texts that read as nothing, however short
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "N", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nd", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "x", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "e", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "ex", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "45", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "e9", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "e1", ""},  // a white pawn cannot reach the first rank
        {"4k3/8/8/8/8/5N2/8/1N2K3 b - - 0 1", "e8", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Nbbd2", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "N11d2", ""},
        {"4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "Qdd", ""},
    };
    expectReads(parseSanMove, cases);
}

TEST_F(Notation, ParseCoordMove) {
    const ReadCase cases[] = {
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e7e8Q"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8Q", "e7e8Q"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e7e8N"},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8", ""},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8x", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4", "e2e4"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "g1f3", "g1f3"},
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - - 0 1", "e5d6", "e5d6", {"d7d5"}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g1", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1c1", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8g8", "e8g8"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O-O", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0-0", "e1c1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O-O+", "e1g1"},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "", ""},
        // words that only begin like a move
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "O", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0000", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "oxyz", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "i1a3", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "a0a3", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4q", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4 ", ""},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "e2e4e5", ""},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8k", ""},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8K", ""},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8p", ""},
        {"k7/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8qq", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1g", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e9e8", ""},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e3e4", ""},  // no piece on e3
    };
    expectReads(parseCoordMove, cases);
}

TEST_F(Notation, PromotionToAKingIsNoMove) {
    Position& pos = load("k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
    Move m = 0;
    EXPECT_EQ(parseCoordMove(pos, "e7e8k", &m), 0);
    EXPECT_EQ(parseSanMove(pos, "e8=K", &m), 0);
    genAll(pos, *list_, 0, Promotions::All);
    for (Move candidate : board_test::plyMoves(*list_, 0))
        EXPECT_NE(promotionType(candidate), int(King)) << moveToCoord(candidate);
}

TEST_F(Notation, KingTakesRookReadsAsCastlingOnlyWhenAsked) {
    struct Case {
        const char* fen;
        const char* text;
        Move castling;  // 0: the parsed move stays as it is
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", makeMoveWord(sq("e1"), sq("g1"), ShortCastleFlag)},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", makeMoveWord(sq("e1"), sq("c1"), LongCastleFlag)},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", makeMoveWord(sq("e8"), sq("g8"), ShortCastleFlag)},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", makeMoveWord(sq("e8"), sq("c8"), LongCastleFlag)},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1f1", 0},  // onto an empty square
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 0},  // a rook takes a rook
        {"r3k2r/8/8/8/8/8/8/R3K1nR w KQkq - 0 1", "e1f1", 0},  // not onto a rook
    };
    settings.optionFlags |= FlagKingTakesRook;  // the reader itself never looks at the setting
    for (const Case& c : cases) {
        Position& pos = load(c.fen);
        Move m = 0;
        ASSERT_EQ(parseCoordMove(pos, c.text, &m), 1) << c.text;
        EXPECT_FALSE(isCastling(m)) << c.text;
        EXPECT_EQ(kingTakesRookAsCastling(pos, m), c.castling ? c.castling : m) << c.text;
    }
}

TEST_F(Notation, CompleteMoveRebuildsTheFlags) {
    Position& pos = load("r3k3/1P1p4/8/4P2n/8/8/4P3/4K2R b K - 0 1", {"d7d5"});
    struct Case {
        const char* from;
        const char* to;
        U32 stored;  // bits kept by the table or the killers
        U32 expected;
    };
    const Case cases[] = {
        {"e2", "e4", 0, 0x18000000},
        {"e2", "e3", 0, 0x10000000},
        {"e5", "d6", 0, 0x15000000},
        {"e5", "e6", 0, 0x10000000},
        {"b7", "a8", 4 << 16, 0x13000000 | 4 << 16},
        {"b7", "b8", 1 << 16, 0x12000000 | 1 << 16},
        {"h1", "h5", 0, CaptureFlag},
        {"h1", "h4", 0, 0},
        {"e1", "g1", ShortCastleFlag, ShortCastleFlag},
        // castling written onto the rook's square never becomes a capture
        {"e1", "h1", ShortCastleFlag, ShortCastleFlag},
    };
    for (const Case& c : cases) {
        const Move stored = makeMoveWord(sq(c.from), sq(c.to), c.stored);
        EXPECT_EQ(completeMove(pos, stored), makeMoveWord(sq(c.from), sq(c.to), c.expected)) << c.from << c.to;
        // completing twice changes nothing
        EXPECT_EQ(completeMove(pos, completeMove(pos, stored)), completeMove(pos, stored)) << c.from << c.to;
    }
}

TEST_F(Notation, PieceMayMoveAlong) {
    // rook e4 pinned on the file by e8, knight d2 pinned on the diagonal by b4
    Position& pos = load("4r2k/8/8/8/1b2R3/6B1/3N4/4K3 w - - 0 1");
    struct Case {
        const char* square;
        int direction;
        int expected;
    };
    const Case cases[] = {
        {"e4", North, 1}, {"e4", South, 1}, {"e4", East, 0},     {"e4", 8, 0},
        {"d2", 8, 0},     {"d2", NorthWest, 1}, {"d2", SouthEast, 1}, {"d2", North, 0},
        {"g3", 8, 1},  // on a line with the king, nothing behind
    };
    for (const Case& c : cases)
        EXPECT_EQ(pieceMayMoveAlong(pos, sq(c.square), c.direction), c.expected) << c.square << " " << c.direction;
}

}  // namespace
