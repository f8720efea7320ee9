// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/recognizer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board_text.h"

namespace {

std::unique_ptr<Position> setUp(const std::string& fen) {
    auto pos = std::make_unique<Position>();
    EXPECT_TRUE(setPositionFromFenOn(*pos, fen.c_str())) << fen;
    return pos;
}

// Each position as written and with the colours reversed (mirrored top to
// bottom), in both modes: with five men or fewer the modes agree.
TEST(Recognizer, DrawnEndingsAndTheirNeighbours) {
    struct Case { const char* fen; bool draw; const char* why; };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, "bare kings"},
        {"4k3/8/8/8/8/8/8/2N1K3 w - - 0 1", true, "knight against the bare king"},
        {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", true, "bishop against the bare king"},
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", false, "a rook mates"},
        {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", false, "two knights are 600"},
        {"4k3/8/8/3n4/8/8/8/2B1K3 w - - 0 1", false, "no bare king"},
        {"1k6/8/1PK5/8/8/3B4/8/8 b - - 0 1", false, "KBPK with a knight pawn is not looked up"},
        {"k7/8/K7/P7/3B4/8/8/8 w - - 0 1", true, "the wrong bishop"},
        {"k7/8/K7/P7/3B4/8/8/7n w - - 0 1", false, "the defender has a knight"},
        {"8/8/4k3/2K1P2b/8/8/8/5B2 b - - 0 1", false, "bishops of one colour"},
        {"8/8/4k3/2K1P3/7b/8/8/5B2 b - - 0 1", true, "opposite bishops, the black bishop watches e7"},
        // Kd5 and Bc4 instead: the kings stand side by side, which no game
        // reaches; a king gives no check, so the rule reads the board as it is.
        {"8/8/4k3/3KP3/2B4b/8/8/8 b - - 0 1", true, "kings side by side, the black bishop watches e7"},
        {"8/8/4k3/3KP3/2B4b/8/8/8 w - - 0 1", false, "kings side by side, the side with the pawn to move"},
        {"6B1/8/4k3/3KP3/7b/8/8/8 b - - 0 1", false, "kings side by side and the bishop checking too"},
        {"8/8/4k3/2K1P3/7b/8/8/5B2 w - - 0 1", false, "the side with the pawn to move"},
        {"8/8/4k3/2K1P3/7b/1B6/8/8 b - - 0 1", false, "the defender in check"},
        {"8/8/4k3/4P3/3B4/8/b1K5/8 b - - 0 1", true, "the king blocks on a square the bishop cannot reach"},
        {"8/7k/8/4P3/2B5/8/1b1K4/8 b - - 0 1", false, "the black bishop never reaches the pawn's path"},
        {"8/8/4kbK1/4P3/8/8/8/5B2 b - - 0 1", false, "the white king stands next to the black bishop"},
        {"7k/8/8/8/8/8/8/B3K1N1 w - - 0 1", false, "bishop and knight are 600"},
    };
    for (const Case& c : cases) {
        for (const std::string& fen : {std::string(c.fen), boardtext::colourReversed(c.fen)}) {
            auto pos = setUp(fen);
            EXPECT_EQ(isRecognizedDraw(*pos, DrawRecognition::CountMen), c.draw) << c.why << ": " << fen;
            EXPECT_EQ(isRecognizedDraw(*pos, DrawRecognition::CallerCountedMen), c.draw) << c.why << ": " << fen;
        }
    }
}

// The opposite-bishops draw above with one more pawn: six men are never a
// recognised draw, and the counting recognizer answers without looking at them.
TEST(Recognizer, CountingMenLooksNoFurtherThanFiveMen) {
    const char* sixMen = "8/8/4k3/2K1P3/7b/8/5P2/5B2 b - - 0 1";
    for (const std::string& fen : {std::string(sixMen), boardtext::colourReversed(sixMen)}) {
        auto pos = setUp(fen);
        EXPECT_FALSE(isRecognizedDraw(*pos, DrawRecognition::CountMen)) << fen;
        EXPECT_FALSE(isRecognizedDraw(*pos, DrawRecognition::CallerCountedMen)) << fen;
    }
}

}  // namespace
