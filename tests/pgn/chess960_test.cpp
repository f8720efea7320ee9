// SPDX-License-Identifier: GPL-3.0-or-later
// Chess960 games in PGN: the Variant tag names that make a game Fischer
// random (with its FEN or from the standard start), castling read in every
// form a file may write it, and a game read, written with O-O and O-O-O in
// its main line and variations, and read back the same.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/notation.h"
#include "pgn/pgn.h"

namespace {

// Squares of the back ranks, file then rank from 0.
constexpr Square C1 = makeSquare(2, 0), D1 = makeSquare(3, 0), E1 = makeSquare(4, 0), F1 = makeSquare(5, 0),
                 G1 = makeSquare(6, 0), F8 = makeSquare(5, 7), G8 = makeSquare(6, 7);

constexpr const char* standardFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

PgnGame readOne(const std::string& text) {
    PgnReader reader = pgnTextReader(text.data(), text.size());
    PgnGame game;
    EXPECT_TRUE(readPgnGame(reader, game)) << text;
    return game;
}

std::string fixtureText() {
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/chess960.pgn", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The position after the game's main line.
std::unique_ptr<Position> afterMainLine(const PgnGame& game) {
    auto pos = std::make_unique<Position>();
    EXPECT_TRUE(startPosition(game, *pos));
    for (const PgnNode& node : game.line.moves) EXPECT_TRUE(makeMove(*pos, node.move));
    return pos;
}

TEST(PgnChess960, VariantTagNamesChess960AndTheStartIsStandardWithoutAFen) {
    const struct {
        const char* variant;  // nullptr: no Variant tag
        bool chess960;
    } cases[] = {
        {"Chess960", true},  {"chess960", true},    {"fischerandom", true}, {"Fischerandom", true},
        {"chess 960", true}, {"Chess 960", true},   {"960", true},          {"CHESS960", true},
        {" Chess  960 ", true}, {nullptr, false},   {"Standard", false},    {"normal", false},
        {"", false},         {"crazyhouse", false}, {"Chess 9600", false},  {"fischer", false},
    };
    // Castling from e1 and e8 reads alike in either mode.
    const std::string moves = "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 5. d3 O-O *\n";
    for (const bool withFen : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.variant ? c.variant : "(no tag)") + (withFen ? " with FEN" : ""));
            std::string text = "[Event \"?\"]\n";
            if (c.variant) text += std::string("[Variant \"") + c.variant + "\"]\n";
            if (withFen) text += std::string("[FEN \"") + standardFen + "\"]\n";
            const PgnGame game = readOne(text + "\n" + moves);
            EXPECT_EQ(isChess960Game(game), c.chess960);
            EXPECT_EQ(game.stopped, "");
            auto pos = std::make_unique<Position>();
            ASSERT_TRUE(startPosition(game, *pos));
            EXPECT_EQ(pos->chess960, c.chess960);
            EXPECT_EQ(positionToFen(*pos), standardFen);
            ASSERT_EQ(game.line.moves.size(), 10u);
            const auto after = afterMainLine(game);
            EXPECT_EQ(after->kingSquare[White], G1);
            EXPECT_EQ(after->kingSquare[Black], G8);
            EXPECT_EQ(after->board[F1], makeCode(White, Rook));
            EXPECT_EQ(after->board[F8], makeCode(Black, Rook));
        }
    }
}

// Both castlings of White from the fixture's position before 5. O-O-O
// (king f1, rooks e1 and g1): written as O-O, with zeros, in lower case,
// as the king taking its rook in SAN or in coordinates.
TEST(PgnChess960, CastlingReadsInEveryForm) {
    const std::string head =
        "[Variant \"Chess960\"]\n[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1\"]\n\n"
        "1. d4 O-O 2. Nd3 d5 3. e3 Nd6 4. Be2 Ng6 5. ";
    const struct {
        const char* move;
        bool longSide;
    } cases[] = {
        {"O-O", false},   {"0-0", false},   {"o-o", false},     {"Kxg1", false},   {"f1g1", false},
        {"O-O-O", true},  {"0-0-0", true},  {"O-O-O!", true},   {"Kxe1", true},    {"f1e1", true},
        {"Kf1xe1", true}, {"Kf1-g1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        const PgnGame game = readOne(head + c.move + " e6 *\n");
        EXPECT_EQ(game.stopped, "");
        ASSERT_EQ(game.line.moves.size(), 10u);
        const Move castle = game.line.moves[8].move;
        EXPECT_TRUE(isCastling(castle));
        EXPECT_EQ((castle & LongCastleFlag) != 0, c.longSide);
        const auto after = afterMainLine(game);
        EXPECT_EQ(after->kingSquare[White], c.longSide ? C1 : G1);
        EXPECT_EQ(after->board[c.longSide ? D1 : F1], makeCode(White, Rook));
        EXPECT_EQ(after->board[c.longSide ? G1 : E1], makeCode(White, Rook));  // the other rook stays
        EXPECT_EQ(after->board[F1], c.longSide ? PieceCode(Empty) : makeCode(White, Rook));
    }
}

// The fixture is in export format: read and written, it comes back byte
// for byte, O-O and O-O-O in the main line and the variations, its Variant
// and FEN tags as they were; the written game reads back to the same moves.
TEST(PgnChess960, AGameReadsAndWritesBackTheSame) {
    const std::string text = fixtureText();
    ASSERT_NE(text.find("5. O-O-O (5. O-O e6)"), std::string::npos) << text;
    const PgnGame game = readOne(text);
    EXPECT_EQ(game.stopped, "");
    ASSERT_EQ(game.line.moves.size(), 14u);
    EXPECT_TRUE(isCastling(game.line.moves[1].move));
    EXPECT_TRUE(isCastling(game.line.moves[8].move));
    ASSERT_EQ(game.line.moves[1].variations.size(), 1u);
    EXPECT_TRUE(isCastling(game.line.moves[1].variations[0].moves.back().move));
    const std::string written = writePgnGame(game);
    EXPECT_EQ(written, text);
    const PgnGame again = readOne(written);
    ASSERT_EQ(again.line.moves.size(), game.line.moves.size());
    for (std::size_t i = 0; i < game.line.moves.size(); ++i) EXPECT_EQ(again.line.moves[i].move, game.line.moves[i].move);
    EXPECT_EQ(writePgnGame(again), written);
}

}  // namespace
