// SPDX-License-Identifier: GPL-3.0-or-later
// Fischer random chess over both protocols, end to end: UCI_Chess960 and
// king-takes-rook castling, xboard's "variant fischerandom" with O-O.
#include "tests/e2e/protocol_engine.h"

#include <algorithm>

namespace {

// White mates at once by castling long: the king goes b1-c1, the rook a1-d1
// and checks the king on d8, walled in by its own rooks and pawns.
const char* MateByCastling = "2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1";
// The board after that castling, rank 8 first.
const std::vector<std::string> boardAfterMate = {". . r k r . . .", ". . p . p . . .", ". . . . . . . .",
                                                 ". . . . . . . .", ". . . . . . . .", ". . . . . . . .",
                                                 ". . . . . . . .", ". . K R . . . ."};

void startUci(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
}

void startXboard(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_TRUE(engine.untilPrefix("feature done=1").has_value());
}

// The board as "board" prints it, rank 8 first; a result line the mate
// brought before it is passed over.
std::vector<std::string> board(ProtocolEngine& engine) {
    engine.send("board");
    std::vector<std::string> rows;
    while (rows.size() < 8) {
        auto text = engine.line();
        if (!text) break;
        if (text->rfind("1-0", 0) == 0 || text->rfind("0-1", 0) == 0) continue;
        rows.push_back(*text);
    }
    return rows;
}

TEST(Chess960Uci, CastlingIsKingTakesRookBothWays) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name UCI_Chess960 value true");
    EXPECT_EQ(engine.line(), "info string UCI_Chess960 is on from the next position command");
    engine.send(std::string("position fen ") + MateByCastling);
    engine.send("go depth 4");
    auto info = engine.untilPrefix("info score mate 1");
    ASSERT_TRUE(info.has_value());
    EXPECT_NE(info->find(" pv b1a1"), std::string::npos) << *info;
    EXPECT_EQ(engine.untilPrefix("bestmove"), "bestmove b1a1");
    // The same castling read back, and the standard start in Chess960 writes
    // its castlings as king takes rook too.
    engine.send(std::string("position fen ") + MateByCastling + " moves b1a1");
    EXPECT_EQ(board(engine), boardAfterMate);
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1h1");
    EXPECT_EQ(board(engine)[7], "R N B Q . R K .");
}

TEST(Chess960Uci, WithTheOptionOffNothingChanges) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1");
    EXPECT_EQ(board(engine)[7], "R N B Q . R K .");
    engine.send("position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    engine.send("go depth 1");
    auto best = engine.untilPrefix("bestmove");
    ASSERT_TRUE(best.has_value());
    EXPECT_NE(*best, "bestmove e1h1");
}

TEST(Chess960Uci, BadInputIsAnsweredClearly) {
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name UCI_Chess960 value true");
    engine.line();
    // A right whose rook is missing (no rook on the g-file).
    engine.send("position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w G - 0 1");
    auto refusal = engine.untilPrefix("info string Illegal position");
    ASSERT_TRUE(refusal.has_value());
    EXPECT_NE(refusal->find("rook"), std::string::npos) << *refusal;
    // A castling without the right ends the moves like any illegal move.
    engine.send("position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w - - 0 1 moves b1a1");
    EXPECT_EQ(engine.line(), "info string Illegal move: b1a1 (the moves from it on are not played)");
    EXPECT_EQ(board(engine)[7], "R K . . . . . .");
    // Switched while a search runs: the search keeps its rules, the next
    // position takes the new ones.
    engine.send("position fen 2rkr3/2p1p3/8/8/8/8/8/RK6 w A - 0 1");
    engine.send("go infinite");
    ASSERT_TRUE(engine.untilPrefix("info score").has_value());
    engine.send("setoption name UCI_Chess960 value false");
    engine.send("stop");
    engine.send("isready");
    ASSERT_TRUE(engine.untilPrefix("readyok").has_value());
    const auto said = [&engine](const std::string& line) {
        return std::find(engine.seen.begin(), engine.seen.end(), line) != engine.seen.end();
    };
    EXPECT_TRUE(said("bestmove b1a1"));
    EXPECT_TRUE(said("info string UCI_Chess960 is off from the next position command"));
    engine.send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1");
    EXPECT_EQ(board(engine)[7], "R N B Q . R K .");
}

TEST(Chess960Xboard, VariantFischerandomCastlesWithOO) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("new");
    engine.send("variant fischerandom");
    engine.send("force");
    engine.send(std::string("setboard ") + MateByCastling);
    engine.send("go");
    EXPECT_EQ(engine.untilPrefix("move "), "move O-O-O+");
    EXPECT_EQ(board(engine), boardAfterMate);
    // Every form the protocol allows is read: O-O-O, 0-0-0, king takes rook.
    for (const char* word : {"O-O-O", "0-0-0", "b1a1"}) {
        engine.send("new");
        engine.send("variant fischerandom");
        engine.send("force");
        engine.send(std::string("setboard ") + MateByCastling);
        engine.send(word);
        EXPECT_EQ(board(engine), boardAfterMate) << word;
    }
    // A castling without the right is refused.
    engine.send("new");
    engine.send("variant fischerandom");
    engine.send("force");
    engine.send("setboard 2rkr3/2p1p3/8/8/8/8/8/RK6 w - - 0 1");
    engine.send("O-O-O");
    EXPECT_EQ(engine.line(), "Illegal move: O-O-O");
    engine.send("variant crazyhouse");
    EXPECT_EQ(engine.line(), "Error (unsupported variant): crazyhouse");
}

TEST(Chess960Xboard, NewGoesBackToNormalChess) {
    ProtocolEngine engine;
    startXboard(engine);
    engine.send("new");
    engine.send("variant fischerandom");
    engine.send("new");
    engine.send("force");
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6", "e1g1"}) engine.send(move);
    EXPECT_EQ(board(engine)[7], "R N B Q . R K .");
}

}  // namespace
