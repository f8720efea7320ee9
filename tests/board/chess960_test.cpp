// SPDX-License-Identifier: GPL-3.0-or-later
// Chess960 on the board: castling with king and rook anywhere on the back
// rank, the FEN castling fields that name them, the start positions by
// number, and castling in SAN and coordinates.
#include <set>
#include <string>

#include "board/legal.h"
#include "tests/board/fixtures.h"

using namespace board_test;

namespace {

// Positions where castling is easy to get wrong, with perft counts of an
// independent generator.
struct TrickyCase {
    // Shown with each failing expectation to name the case.
    const char* what;
    const char* fen;
    // Perft depth in plies; count is the number of leaf positions at that depth.
    int depth;
    U64 count;
};
// Each FEN here goes through the ordinary reader, and each is expected to come out as Chess960
// from its piece placement and castling field alone.
constexpr TrickyCase trickyCases[] = {
    {"king already on g1 and b8", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", 4, 317762},
    {"king b1 with rook a1, black to move", "rk5r/8/8/8/8/8/8/RK5R b KQkq - 0 1", 4, 242723},
    {"king b1 with rook a1", "1k6/8/8/8/8/8/8/RK5R w KQ - 0 1", 4, 9992},
    {"king f1 and rook g1 swap", "r3k1r1/8/8/8/8/8/8/R4KR1 w KQkq - 0 1", 4, 224779},
    {"king f8 and rook g8 swap", "r3k1r1/8/8/8/8/8/8/R4KR1 b KQkq - 0 1", 4, 229541},
    {"rook already on f1", "4k3/8/8/8/8/8/8/4KR2 w K - 0 1", 4, 4432},
    {"castling rook attacked, c1 attacked", "4k3/8/8/8/8/4b3/8/R3K1R1 w KQ - 0 1", 4, 92389},
    {"rook b1 leaves c1 to the rook on a1", "4k3/8/8/8/8/8/8/rRK4R w KQ - 0 1", 4, 57884},
    {"the same with the king on c8", "2k5/8/8/8/8/8/8/rRK4R w KQ - 0 1", 4, 50973},
    {"enemy knight on h1 beside the path", "1r2k1r1/8/8/8/8/8/8/1R2K1Rn w KQkq - 0 1", 4, 290567},
    {"inner rooks named by file", "q3k2r/8/8/8/8/8/8/RR2K1R1 w Gk - 0 1", 3, 25223},
    {"Shredder-FEN start", "nrkbqrbn/pppppppp/8/8/8/8/PPPPPPPP/NRKBQRBN w BFbf - 0 1", 4, 136313},
    {"a middlegame", "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9", 3, 12189},
};

// One position and one move stack, reused by every case of a test; load overwrites the position in
// place.
class Chess960 : public ::testing::Test {
protected:
    std::unique_ptr<Position> pos_ = newPosition();
    std::unique_ptr<MoveStack> list_ = newMoveStack();

    // A failed read is only reported, not fatal, so the test goes on with whatever the position
    // then holds.
    Position& load(const char* fen) {
        EXPECT_TRUE(setPositionFromFenOn(*pos_, fen)) << fen;
        return *pos_;
    }
};

TEST_F(Chess960, TrickyCastlingPositionsCountAsAnotherGenerator) {
    for (const TrickyCase& c : trickyCases) {
        Position& pos = load(c.fen);
        EXPECT_TRUE(pos.chess960) << c.what;
        EXPECT_EQ(perftCount(pos, *list_, 0, c.depth), c.count) << c.what;
    }
}

// Every castling move reachable in two plies from the tricky positions: make
// keeps the record consistent, the generator and the stored-move test agree,
// and unmake gives back the same board and keys.
TEST_F(Chess960, CastlingMakesAndUnmakesCleanly) {
    // castles counts the castling moves made; sameSquare counts those whose king from and to
    // squares coincide.
    int castles = 0, sameSquare = 0;
    for (const TrickyCase& c : trickyCases) {
        Position& pos = load(c.fen);
        auto before = newPosition();
        // Takes the list to generate into, because the outer loop below is still walking list_
        // when the lambda runs for the replies.
        auto tryCastles = [&](MoveStack& list) {
            for (Move m : generatedMoves(pos, list)) {
                if (!isCastling(m)) continue;
                EXPECT_TRUE(moveIsValid(pos, m)) << c.what << " " << moveToUciIn(pos, m);
                // A snapshot before each move, compared after the unmake.
                copyPosition(*before, pos);
                if (makeChecked(pos, m)) {
                    ++castles;
                    if (fromSquare(m) == toSquare(m)) ++sameSquare;
                    // After make the side that castled is xside; both of its rights must be gone,
                    // including the one not used.
                    EXPECT_EQ(pos.castling & castlingRight(pos.xside, 0), 0) << c.what;
                    EXPECT_EQ(pos.castling & castlingRight(pos.xside, 1), 0) << c.what;
                    unmakeChecked(pos);
                }
                // Checked even when makeChecked refuses the move, so a refused castling must leave
                // the board and keys untouched.
                EXPECT_TRUE(sameBoardState(pos, *before)) << c.what << " " << moveToUciIn(pos, m);
            }
        };
        tryCastles(*list_);
        // Second ply: after each first move that is legal, the replying side tries its castlings
        // with a move list of its own.
        for (Move first : generatedMoves(pos, *list_)) {
            if (!makeChecked(pos, first)) continue;
            auto replies = newMoveStack();
            tryCastles(*replies);
            unmakeChecked(pos);
        }
    }
    // Guards against passing with nothing tried: the cases must produce many castlings, at least
    // one of them with a king that stays put.
    EXPECT_GT(castles, 100);
    EXPECT_GT(sameSquare, 0);  // a king castling without moving was among them
}

TEST_F(Chess960, CastlingRules) {
    struct Case {
        const char* what;
        const char* fen;
        const char* castling;  // as king takes rook
        bool legal;
    };
    const Case cases[] = {
        {"king on g1: only the rook moves", "1k6/8/8/8/8/8/8/R5KR w KQ - 0 1", "g1h1", true},
        {"rook already on d1", "1k6/8/8/8/8/8/8/3RK3 w Q - 0 1", "e1d1", true},
        {"king and rook swap", "1k6/8/8/8/8/8/8/5KR1 w K - 0 1", "f1g1", true},
        {"the king's destination attacked", "1k6/8/8/8/8/8/6r1/5KR1 w K - 0 1", "f1g1", false},
        {"attacked rook, king's squares safe", "1k6/8/8/8/8/8/7r/4K2R w K - 0 1", "e1h1", true},
        {"rook b1 uncovers a1 on c1", "4k3/8/8/8/8/8/8/rRK5 w Q - 0 1", "c1b1", false},
        {"enemy piece on the rook's path", "1k6/8/8/8/8/8/8/RnK5 w Q - 0 1", "c1a1", false},
        {"own piece on the king's path", "1k6/8/8/8/8/8/8/1K1N3R w K - 0 1", "b1h1", false},
        {"a square the king crosses attacked", "1k6/8/8/8/8/8/3r4/1K5R w K - 0 1", "b1h1", false},
        {"king in check", "1k6/8/8/8/8/8/1r6/1K5R w K - 0 1", "b1h1", false},
        {"b1 attacked does not stop e1 castling long", "4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", "e1a1", true},
    };
    for (const Case& c : cases) {
        Position& pos = *pos_;
        ASSERT_TRUE(setChess960FromFenOn(pos, c.fen)) << c.what;
        Move m = 0;
        // parseCoordMove returns 1 when the text names a move; legality is judged separately by
        // findLegalMove, which returns 0 for an illegal move.
        ASSERT_EQ(parseCoordMove(pos, c.castling, &m), 1) << c.what;
        ASSERT_TRUE(isCastling(m)) << c.what;
        EXPECT_EQ(findLegalMove(pos, m) != 0, c.legal) << c.what;
        if (!c.legal) continue;
        ASSERT_EQ(makeChecked(pos, m), 1) << c.what;
        // xside is the side that castled, and base is the a-file square of its back rank, 0 for
        // White and 56 for Black. So base + 6 is the g-file and base + 2 the c-file, where the
        // king must land, with the rook beside it on f or d.
        const Square base = pos.xside == White ? 0 : 56;
        const bool shortSide = (m & ShortCastleFlag) != 0;
        EXPECT_EQ(pos.board[base + (shortSide ? 6 : 2)], makeCode(pos.xside, King)) << c.what;
        EXPECT_EQ(pos.board[base + (shortSide ? 5 : 3)], makeCode(pos.xside, Rook)) << c.what;
        EXPECT_EQ(pos.kingSquare[pos.xside], base + (shortSide ? 6 : 2)) << c.what;
        unmakeChecked(pos);
    }
}

TEST_F(Chess960, RightsGoWithTheRookThatMovesOrIsTaken) {
    // The rooks on b and g castle; the corners hold nothing.
    Position& pos = *pos_;
    ASSERT_TRUE(setPositionFromFenOn(pos, "1r2k1r1/8/8/8/8/2n5/8/1R2K1R1 w BGbg - 0 1"));
    // The file letters b and g in the castling field name the two inner rooks, and all four rights
    // are read.
    EXPECT_EQ(pos.castling, AllCastling);
    Move m = readLegalMove(pos, "Rf1");
    ASSERT_NE(m, 0u);
    ASSERT_EQ(makeChecked(pos, m), 1);
    // Only the g1 rook can reach f1, because the king on e1 blocks the b1 rook, and moving it
    // drops White's short right alone.
    EXPECT_EQ(pos.castling, AllCastling & ~WhiteShort);
    m = readLegalMove(pos, "Rxb1");
    ASSERT_NE(m, 0u);
    ASSERT_EQ(makeChecked(pos, m), 1);
    // Rxb1 takes White's long-castling rook and moves Black's own long-castling rook, so only
    // Black's short right is left.
    EXPECT_EQ(pos.castling, BlackShort);
}

TEST(Chess960Fen, CastlingFieldsReadAndWrittenAsXFen) {
    struct Case {
        const char* fen;
        const char* written;  // null: written as read
        bool chess960;
        int castling;
    };
    const Case cases[] = {
        // Standard positions stay standard, Shredder letters included.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", nullptr, false, 15},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 15},
        {"r3k2r/8/8/8/8/8/8/R3K2R b Kq e3 0 1", "r3k2r/8/8/8/8/8/8/R3K2R b Kq - 0 1", false, 1 | 8},
        // X-FEN: K Q k q for the outermost rooks.
        {"rk5r/pppppppp/8/8/8/8/PPPPPPPP/R5KR w KQkq - 0 1", nullptr, true, 15},
        {"nrkbqrbn/pppppppp/8/8/8/8/PPPPPPPP/NRKBQRBN w BFbf - 0 1",
         "nrkbqrbn/pppppppp/8/8/8/8/PPPPPPPP/NRKBQRBN w KQkq - 0 1", true, 15},
        // An inner rook keeps its file letter, in either case.
        {"q3k2r/8/8/8/8/8/8/RR2K1R1 w Gk - 0 1", "q3k2r/8/8/8/8/8/8/RR2K1R1 w Kk - 0 1", true, 1 | 4},
        {"1rr1k3/8/8/8/8/8/8/RR2K1R1 w KBc - 0 1", nullptr, true, 1 | 2 | 8},
        {"1rr1k3/8/8/8/8/8/8/RR2K1R1 w GBc - 0 1", "1rr1k3/8/8/8/8/8/8/RR2K1R1 w KBc - 0 1", true, 1 | 2 | 8},
        // A caller-chosen Chess960 game that looks standard.
        {"rbbqknnr/pppppppp/8/8/8/8/PPPPPPPP/RBBQKNNR w KQkq - 0 1", nullptr, false, 15},
    };
    for (const Case& c : cases) {
        auto pos = positionFromFen(c.fen);
        EXPECT_EQ(pos->chess960, c.chess960) << c.fen;
        EXPECT_EQ(pos->castling, c.castling) << c.fen;
        // Written X-FEN uses K and Q for the outermost rooks and a file letter only for an inner
        // rook, which is why some inputs come back with other letters.
        EXPECT_EQ(positionToFen(*pos), c.written ? c.written : c.fen) << c.fen;
        auto forced = newPosition();
        ASSERT_TRUE(setChess960FromFenOn(*forced, c.fen)) << c.fen;
        EXPECT_TRUE(forced->chess960);
        // Reading the same text as Chess960 must give the same key as the ordinary reading,
        // whichever way the ordinary reading classified the position.
        EXPECT_EQ(forced->key, pos->key) << c.fen;
        // Read back, the written text gives the same record.
        auto again = newPosition();
        ASSERT_TRUE(setChess960FromFenOn(*again, positionToFen(*forced).c_str())) << c.fen;
        EXPECT_TRUE(sameBoardState(*again, *forced)) << c.fen;
        EXPECT_EQ(std::memcmp(again->castleRookSquare, forced->castleRookSquare, sizeof again->castleRookSquare), 0)
            << c.fen;
    }
}

TEST(Chess960Fen, RightsThatCannotCastleAreRefused) {
    struct Case {
        const char* fen;
        bool forced;  // read with setChess960FromFenOn
        const char* reason;
    };
    const Case cases[] = {
        // Chess960 by its own rights: another right without its rook.
        {"rk5r/8/8/8/8/8/8/1K5R w KQkq - 0 1", false, "a castling right without its rook"},
        {"rk5r/8/8/8/8/8/8/RK5R w KQkqA - 0 1", false, nullptr},
        {"rk5r/8/8/8/8/8/3K4/R6R w kqA - 0 1", false, "a castling right with the king off its back rank"},
        // Read as Chess960: a right whose rook is on the wrong side or gone.
        {"4k3/8/8/8/8/8/8/4K2R w KQ - 0 1", true, "a castling right without its rook"},
        {"4k3/8/8/8/8/8/8/R3K3 w K - 0 1", true, "a castling right without its rook"},
        {"4k3/8/8/8/8/8/4K3/R6R w KQ - 0 1", true, "a castling right with the king off its back rank"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true, nullptr},
    };
    for (const Case& c : cases) {
        auto pos = newPosition();
        setInitialPositionOn(*pos);
        // Each case starts from the initial position, so a refused read can be checked for having
        // changed nothing: the same key and 32 pieces.
        const U64 key = pos->key;
        const char* reason = nullptr;
        // reason is only compared when the read fails; for the accepted cases it is not looked at.
        const bool read = c.forced ? setChess960FromFenOn(*pos, c.fen, &reason) : setPositionFromFenOn(*pos, c.fen, &reason);
        EXPECT_EQ(read, c.reason == nullptr) << c.fen;
        if (c.reason == nullptr) continue;
        EXPECT_STREQ(reason, c.reason) << c.fen;
        EXPECT_EQ(pos->key, key) << c.fen;  // left as it was
        EXPECT_EQ(pos->pieceTotal, 32) << c.fen;
    }
    // Standard readings stay lenient with rights that have no rook.
    auto lenient = positionFromFen("4k3/8/8/8/8/8/8/4K2R w KQkq - 0 1");
    EXPECT_FALSE(lenient->chess960);
    // 15 is all four rights, kept although White has no queen-side rook and Black has no rooks at
    // all.
    EXPECT_EQ(lenient->castling, 15);
}

TEST(Chess960Start, NumberedStartPositions) {
    struct Case {
        int number;
        const char* backRank;
    };
    const Case cases[] = {{0, "BBQNNRKR"}, {1, "BQNBNRKR"}, {518, "RNBQKBNR"}, {705, "BRKBQNNR"}, {959, "RKRNNQBB"}};
    for (const Case& c : cases) {
        auto pos = newPosition();
        ASSERT_TRUE(setChess960StartOn(*pos, c.number));
        EXPECT_TRUE(pos->chess960);
        EXPECT_TRUE(isConsistent(*pos));
        const std::string fen = positionToFen(*pos);
        std::string lower = c.backRank;
        // Setting bit 0x20 turns an ASCII capital into its lower case, giving Black's back rank,
        // which mirrors White's.
        for (char& ch : lower) ch = char(ch | 0x20);
        EXPECT_EQ(fen, lower + "/pppppppp/8/8/8/8/PPPPPPPP/" + c.backRank + " w KQkq - 0 1") << c.number;
    }
    // 518 is the standard start, castling included.
    auto numbered = newPosition();
    auto standard = newPosition();
    setChess960StartOn(*numbered, 518);
    setInitialPositionOn(*standard);
    EXPECT_TRUE(sameBoardState(*numbered, *standard));
    auto list = newMoveStack();
    // 8902 is the standard start's perft count at depth 3, so move generation from the numbered
    // start matches standard chess.
    EXPECT_EQ(perftCount(*numbered, *list, 0, 3), 8902u);

    // The 960 numbers give 960 different starts, each with the king between
    // its rooks and the bishops on squares of both colours.
    std::set<std::string> seen;
    auto pos = newPosition();
    for (int n = 0; n < 960; ++n) {
        ASSERT_TRUE(setChess960StartOn(*pos, n));
        const std::string fen = positionToFen(*pos);
        seen.insert(fen);
        // The text after the last slash starts with White's back rank: eight letters and no digit,
        // since the rank is full.
        const std::string rank = fen.substr(fen.rfind('/') + 1, 8);
        const std::size_t king = rank.find('K');
        EXPECT_LT(rank.find('R'), king) << n;
        EXPECT_GT(rank.rfind('R'), king) << n;
        // On one rank the parity of the file index is the square colour, so different parities
        // mean one light-squared and one dark-squared bishop.
        EXPECT_NE(rank.find('B') % 2, rank.rfind('B') % 2) << n;
    }
    EXPECT_EQ(seen.size(), 960u);
    const U64 key = pos->key;
    // Numbers outside 0..959 are refused and leave the position and its key untouched.
    EXPECT_FALSE(setChess960StartOn(*pos, 960));
    EXPECT_FALSE(setChess960StartOn(*pos, -1));
    EXPECT_EQ(pos->key, key);
}

TEST_F(Chess960, CastlingInSanAndCoordinates) {
    struct Case {
        const char* fen;
        const char* san;
        const char* kingTakesRook;
        const char* kingToSquare;  // the same castling as king to its square
    };
    const Case cases[] = {
        {"rk5r/8/8/8/8/8/8/R5KR w KQkq - 0 1", "O-O", "g1h1", "g1g1"},
        {"rk5r/8/8/8/8/8/8/R5KR w KQkq - 0 1", "O-O-O", "g1a1", "g1c1"},
        {"rk5r/8/8/8/8/8/8/R5KR b KQkq - 0 1", "O-O-O", "b8a8", nullptr},  // b8c8 is a king step
        {"rk5r/8/8/8/8/8/8/R5KR b KQkq - 0 1", "O-O", "b8h8", "b8g8"},
        {"4k3/8/8/8/8/8/8/5KR1 w K - 0 1", "O-O", "f1g1", nullptr},
    };
    for (const Case& c : cases) {
        Position& pos = load(c.fen);
        // Each case reads the SAN, then checks that every other spelling reads back to the same
        // move word.
        Move castling = readLegalMove(pos, c.san);
        ASSERT_TRUE(isCastling(castling)) << c.fen << " " << c.san;
        EXPECT_STREQ(moveToSan(pos, castling), c.san);
        EXPECT_STREQ(moveToStandardSan(pos, castling), c.san);
        EXPECT_STREQ(moveToUciIn(pos, castling), c.kingTakesRook);
        EXPECT_STREQ(moveToCoordIn(pos, castling), c.kingTakesRook);
        // Zeros in place of the letter O are accepted as well.
        std::string zeros = c.san;
        for (char& ch : zeros)
            if (ch == 'O') ch = '0';
        EXPECT_EQ(readLegalMove(pos, zeros.c_str()), castling) << zeros;
        EXPECT_EQ(readLegalMove(pos, c.kingTakesRook), castling) << c.kingTakesRook;
        // Null where the king-to-square text would not name a distinct castling: b8c8 is a king
        // step, and f1g1 is already the king-takes-rook text.
        if (c.kingToSquare) {
            EXPECT_EQ(readLegalMove(pos, c.kingToSquare), castling) << c.kingToSquare;
        }
    }
    // King b1 and rook a1: "b1c1" is the king's step, "b1a1" castles.
    Position& pos = load("1k6/8/8/8/8/8/8/RK5R w KQ - 0 1");
    const Move step = readLegalMove(pos, "b1c1");
    EXPECT_FALSE(isCastling(step));
    EXPECT_EQ(toSquare(step), sq("c1"));
    const Move castle = readLegalMove(pos, "b1a1");
    EXPECT_TRUE(isCastling(castle) && (castle & LongCastleFlag));
    // Without a position, moveToUci writes the king's destination kept in the move word, the same
    // text as the king's ordinary step to c1.
    EXPECT_STREQ(moveToUci(castle), "b1c1");  // the move word keeps the king's square
    // Standard chess writes castling as before.
    Position& standard = load("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const Move shortCastle = readLegalMove(standard, "O-O");
    // In standard chess the In forms give the king's destination, not king-takes-rook.
    EXPECT_STREQ(moveToUciIn(standard, shortCastle), "e1g1");
    EXPECT_STREQ(moveToCoordIn(standard, shortCastle), "e1g1");
    EXPECT_EQ(readLegalMove(standard, "e1g1"), shortCastle);
}

}  // namespace
