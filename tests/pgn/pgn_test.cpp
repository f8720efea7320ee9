// The PGN reader and writer: what a game keeps through reading and writing
// (tags, comments, nested variations, NAGs, FEN starts), the move-text forms
// the reader takes, where it stops on a fault and that the next game is
// still read, and the export format the writer keeps (tag order, SAN
// among legal moves only, line length, escape lines).
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/notation.h"
#include "pgn/pgn.h"
#include "tests/board/fixtures.h"

namespace {

std::vector<PgnGame> readAll(const std::string& text) {
    PgnReader reader = pgnTextReader(text.data(), text.size());
    std::vector<PgnGame> games;
    PgnGame game;
    while (readPgnGame(reader, game)) games.push_back(game);
    return games;
}

std::string writeAll(const std::vector<PgnGame>& games) {
    std::string text;
    for (const PgnGame& g : games) text += writePgnGame(g);
    return text;
}

// The main line in coordinates, for comparing what was read.
std::string mainLine(const PgnGame& game) {
    std::string s;
    for (const PgnNode& n : game.line.moves) s += std::string(s.empty() ? "" : " ") + moveToCoord(n.move);
    return s;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

const char* const richGame =
    "% an escape line, ignored\n"
    "[Event \"Club \\\"Open\\\" \\\\ 2026\"]\n"
    "[Site \"Utrecht\"]\n"
    "[Date \"2026.01.02\"]\n"
    "[Round \"3\"]\n"
    "[White \"Smith, Ann\"]\n"
    "[Black \"Jones, Bob\"]\n"
    "[Result \"1-0\"]\n"
    "[ECO \"C50\"]\n"
    "\n"
    "{Before the first move} 1. e4 e5 2. Nf3 {the knight} 2... Nc6 3. Bc4!? ; a line comment\n"
    "(3. Bb5 a6 (3... Nf6 4. O-O) 4. Ba4 $1) 3... Bc5 $14 4.c3 Nf6 5. d4?! exd4 6...\n"
    "%another escape\n"
    "cxd4 Bb4+ 7. Bd2 Bxd2+ 8. Nbxd2 d5 1-0\n"
    "\n"
    "[Event \"From a position\"]\n"
    "[SetUp \"1\"]\n"
    "[FEN \"4k3/8/8/8/8/8/4P3/4K3 b - - 0 40\"]\n"
    "[Result \"*\"]\n"
    "\n"
    "40... Kd7 41. e4 Ke6 (41... Kc6 {a king walk}) {after the variation} 42. e5 *\n";

TEST(PgnReader, KeepsTagsCommentsVariationsAndNags) {
    const std::vector<PgnGame> games = readAll(richGame);
    ASSERT_EQ(games.size(), 2u);
    const PgnGame& g = games[0];
    EXPECT_EQ(g.stopped, "");
    EXPECT_EQ(*findTag(g, "Event"), "Club \"Open\" \\ 2026");
    EXPECT_EQ(*findTag(g, "ECO"), "C50");
    EXPECT_EQ(g.result, "1-0");
    EXPECT_EQ(mainLine(g), "e2e4 e7e5 g1f3 b8c6 f1c4 f8c5 c2c3 g8f6 d2d4 e5d4 c3d4 c5b4 c1d2 b4d2 b1d2 d7d5");
    ASSERT_EQ(g.line.comments.size(), 1u);
    EXPECT_EQ(g.line.comments[0], "Before the first move");
    EXPECT_EQ(g.line.moves[2].comments, std::vector<std::string>{"the knight"});
    const PgnNode& bc4 = g.line.moves[4];
    EXPECT_EQ(bc4.nags, std::vector<int>{NagInteresting});
    EXPECT_EQ(bc4.comments, std::vector<std::string>{"a line comment"});
    ASSERT_EQ(bc4.variations.size(), 1u);
    const PgnLine& bb5 = bc4.variations[0];
    ASSERT_EQ(bb5.moves.size(), 3u);  // Bb5 a6 Ba4
    EXPECT_EQ(std::string(moveToCoord(bb5.moves[0].move)), "f1b5");
    ASSERT_EQ(bb5.moves[1].variations.size(), 1u);  // (3... Nf6 4. O-O)
    EXPECT_EQ(std::string(moveToCoord(bb5.moves[1].variations[0].moves[1].move)), "e1g1");
    EXPECT_EQ(bb5.moves[2].nags, std::vector<int>{NagGood});
    EXPECT_EQ(g.line.moves[5].nags, std::vector<int>{14});
    EXPECT_EQ(g.line.moves[8].nags, std::vector<int>{NagDubious});

    const PgnGame& f = games[1];
    EXPECT_EQ(f.fen, "4k3/8/8/8/8/8/4P3/4K3 b - - 0 40");
    EXPECT_EQ(firstMoveNumber(f), 40);
    EXPECT_EQ(mainLine(f), "e8d7 e2e4 d7e6 e4e5");
    EXPECT_EQ(f.line.moves[2].variations.at(0).moves.at(0).comments, std::vector<std::string>{"a king walk"});
    EXPECT_EQ(f.line.moves[2].variations.at(0).after, std::vector<std::string>{"after the variation"});
}

TEST(PgnWriter, RoundTripKeepsEverythingAndIsStable) {
    const std::vector<PgnGame> games = readAll(richGame);
    const std::string once = writeAll(games);
    std::string flat = once;  // the move text without its line breaks
    for (char& c : flat) c = c == '\n' ? ' ' : c;
    const std::vector<PgnGame> again = readAll(once);
    ASSERT_EQ(again.size(), games.size());
    EXPECT_EQ(writeAll(again), once);
    for (std::size_t i = 0; i < games.size(); ++i) {
        EXPECT_EQ(mainLine(again[i]), mainLine(games[i]));
        EXPECT_EQ(again[i].fen, games[i].fen);
        EXPECT_EQ(again[i].line.comments, games[i].line.comments);
    }
    EXPECT_EQ(again[0].line.moves[4].variations.at(0).moves.at(1).variations.size(), 1u);
    EXPECT_NE(once.find("[Event \"Club \\\"Open\\\" \\\\ 2026\"]"), std::string::npos) << once;
    EXPECT_NE(flat.find("3. Bc4 $5 {a line comment} (3. Bb5 a6 (3... Nf6 4. O-O) 4. Ba4 $1)"), std::string::npos)
        << once;
    EXPECT_NE(flat.find("40... Kd7 41. e4 Ke6 (41... Kc6 {a king walk}) {after the variation} 42. e5 *"),
              std::string::npos)
        << once;
}

TEST(PgnWriter, ExportFormat) {
    // Tags out of order and missing: the roster comes first, in order, filled in.
    const std::string text =
        "[ECO \"A00\"]\n[Black \"B\"]\n[White \"W\"]\n\n"
        "1. a3 {" + std::string(200, 'x') + " %not an escape} a6 2. b3 b6 3. c3 c6 4. d3 d6 5. e3 e6 6. f3 f6 7. g3 g6 "
        "8. h3 h6 9. Ra2 Ra7 10. Rb2 Rb7 11. Rc2 Rc7 12. Rd2 Rd7 13. Re2 Re7 14. Rf2 Rf7 *\n";
    const std::vector<PgnGame> games = readAll(text);
    ASSERT_EQ(games.size(), 1u);
    const std::string out = writePgnGame(games[0]);
    const std::vector<std::string> l = lines(out);
    const std::vector<std::string> head = {"[Event \"?\"]", "[Site \"?\"]",  "[Date \"????.??.??\"]", "[Round \"?\"]",
                                           "[White \"W\"]", "[Black \"B\"]", "[Result \"*\"]",        "[ECO \"A00\"]", ""};
    ASSERT_GT(l.size(), head.size());
    for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(l[i], head[i]);
    for (const std::string& line : l) {
        EXPECT_LE(line.size(), std::size_t(ExportLineLength)) << line;
        EXPECT_NE(line.rfind("%", 0), 0u) << "an escape line: " << line;
    }
    EXPECT_EQ(mainLine(readAll(out).at(0)), mainLine(games[0]));

    // A FEN tag without its SetUp tag gets one.
    const std::string fen = writePgnGame(readAll("[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 *").at(0));
    EXPECT_NE(fen.find("[Result \"*\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n\n1. Kd2 *\n"),
              std::string::npos)
        << fen;
}

// Move-text forms the reader takes, each giving the same main line.
TEST(PgnReader, MoveTextForms) {
    const char* const forms[] = {
        "1. e4 e5 2. Nf3 Nc6 *",
        "1.e4 e5 2.Nf3 Nc6 *",
        "1. e4 1... e5 2. Nf3 2... Nc6 *",
        "1 e4 e5 2 Nf3 Nc6 *",
        "1. e4 1\xE2\x80\xA6 e5 2. Ng1f3 Nb8c6 *",
        "1. e2e4 e7e5 2. g1f3 b8c6 *",
        "1. e4! e5?? 2. Nf3!! $18 Nc6 $99 *",
        "1. e4 <reserved> e5 2. Nf3 Nc6\r\n*",
        "e4 e5 Nf3 Nc6",  // no tags, no numbers, no result
    };
    for (const char* form : forms) {
        const std::vector<PgnGame> games = readAll(form);
        ASSERT_EQ(games.size(), 1u) << form;
        EXPECT_EQ(games[0].stopped, "") << form;
        EXPECT_EQ(mainLine(games[0]), "e2e4 e7e5 g1f3 b8c6") << form;
    }
}

// A fault stops its game where it is, with a note; the next game is read.
TEST(PgnReader, StopsAtAFaultAndGoesOn) {
    struct Case {
        const char* moveText;
        const char* line;  // the main line kept
        const char* note;
    } cases[] = {
        {"1. e4 e5 2. Ke3 Nc6 1-0", "e2e4 e7e5", "Reading stopped at 2. Ke3 (line 3): not a legal move"},
        {"1. e4 e5 2. Qxz9 1-0", "e2e4 e7e5", "Reading stopped at 2. Qxz9 (line 3): not a legal move"},
        {"1. e4 e5\n2. Nf3 & 1-0", "e2e4 e7e5 g1f3", "Reading stopped at 2... & (line 4): unreadable text"},
        {"( 1. d4 ) 1. e4 1-0", "", "Reading stopped at move 1. (line 3): a variation before any move"},
        {"1. e4 (1. d4 d5 (1... Nf6 2. Bg5 Bb7) 2. c4) e5 1-0", "e2e4",
         "Reading stopped at 2... Bb7 (line 3): not a legal move"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("[Event \"bad\"]\n\n") + c.moveText + "\n\n[Event \"next\"]\n\n1. d4 d5 *\n";
        const std::vector<PgnGame> games = readAll(text);
        ASSERT_EQ(games.size(), 2u) << c.moveText;
        EXPECT_EQ(mainLine(games[0]), c.line) << c.moveText;
        EXPECT_EQ(games[0].stopped, c.note) << c.moveText;
        EXPECT_EQ(games[1].stopped, "");
        EXPECT_EQ(mainLine(games[1]), "d2d4 d7d5");
        // Written back: what was read, the note as a comment, the Result tag's marker.
        const std::string out = writePgnGame(games[0]);
        EXPECT_NE(out.find("{" + std::string(c.note).substr(0, 20)), std::string::npos) << out;
        EXPECT_EQ(readAll(out).at(0).stopped, "") << "the note is an ordinary comment";
    }
}

TEST(PgnReader, UnusableFenAndDeepNesting) {
    {
        const std::vector<PgnGame> games = readAll("[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *\n[Event \"next\"]\n1. e4 *");
        ASSERT_EQ(games.size(), 2u);
        EXPECT_EQ(games[0].stopped.rfind("Reading stopped: the FEN tag is not a usable position", 0), 0u);
        EXPECT_TRUE(games[0].line.moves.empty());
        EXPECT_EQ(mainLine(games[1]), "e2e4");
    }
    {
        // The side not to move in check.
        const std::vector<PgnGame> games = readAll("[FEN \"4k3/8/8/8/8/8/4R3/4K3 w - - 0 1\"]\n\n1. Kd1 *");
        EXPECT_NE(games.at(0).stopped.find("the side not to move is in check"), std::string::npos);
    }
    {
        // Variations nested far deeper than the reader follows.
        std::string text = "1. e4";
        for (int i = 0; i < 1000; ++i) text += " (1. d4";
        text += " *\n\n[Event \"next\"]\n1. c4 *";
        const std::vector<PgnGame> games = readAll(text);
        ASSERT_EQ(games.size(), 2u);
        EXPECT_NE(games[0].stopped.find("variations nested too deeply"), std::string::npos) << games[0].stopped;
        EXPECT_EQ(mainLine(games[1]), "c2c4");
        EXPECT_FALSE(writePgnGame(games[0]).empty());
    }
}

TEST(PgnReader, GameBoundaries) {
    // A game without a termination marker ends at the next tag; a result
    // inside a variation does not end the game; a stray ')' is passed over.
    const std::vector<PgnGame> games = readAll(
        "[Event \"a\"]\n1. e4 e5\n[Event \"b\"]\n1. d4 (1. c4 1-0) d5 ) 2. c4 0-1\n\n\n[Event \"c\"]\n*\n");
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(mainLine(games[0]), "e2e4 e7e5");
    EXPECT_EQ(games[0].result, "");
    EXPECT_EQ(mainLine(games[1]), "d2d4 d7d5 c2c4");
    EXPECT_EQ(games[1].result, "0-1");
    EXPECT_EQ(*findTag(games[2], "Event"), "c");
    EXPECT_EQ(games[2].result, "*");
    // The count-only pass finds the same games.
    const std::string text = writeAll(games);
    PgnReader reader = pgnTextReader(text.data(), text.size());
    PgnGame g;
    int n = 0;
    while (readPgnGame(reader, g, false)) ++n;
    EXPECT_EQ(n, 3);
}

}  // namespace
