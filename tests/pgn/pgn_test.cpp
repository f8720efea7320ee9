// SPDX-License-Identifier: GPL-3.0-or-later
// The PGN reader and writer: what a game keeps through reading and writing
// (tags, comments, nested variations, NAGs, FEN starts), the move-text forms
// the reader takes, where it stops on a fault and that the next game is
// still read, and the export format the writer keeps (tag order, SAN
// among legal moves only, line length, escape lines).
#include <gtest/gtest.h>

#include <cstdio>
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

// The same bytes read from a file.
std::vector<PgnGame> readAllFromFile(const std::string& text) {
    std::vector<PgnGame> games;
    std::FILE* file = std::tmpfile();
    if (!file) {
        ADD_FAILURE() << "no temporary file";
        return games;
    }
    EXPECT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    std::rewind(file);
    PgnReader reader = pgnFileReader(file);
    PgnGame game;
    while (readPgnGame(reader, game)) games.push_back(game);
    std::fclose(file);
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

    // A comment command keeps its blank on one line, wherever the line
    // ends: each of these games puts the command at another column.
    for (int pad = 40; pad < 76; ++pad) {
        const std::string note = std::string(std::size_t(pad), 'n');
        const std::string withEval = writePgnGame(
            readAll("1. e4 {" + note + " [%eval -12.35] after} e5 {[%eval 0.20] [%clk 0:01:00]} *").at(0));
        std::string flat = withEval;
        for (char& c : flat) c = c == '\n' ? ' ' : c;
        EXPECT_NE(withEval.find("[%eval -12.35]"), std::string::npos) << withEval;
        EXPECT_NE(withEval.find("[%eval 0.20]"), std::string::npos) << withEval;
        EXPECT_NE(withEval.find("[%clk 0:01:00]"), std::string::npos) << withEval;
        EXPECT_NE(flat.find("{" + note + " [%eval -12.35] after}"), std::string::npos) << withEval;
    }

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
        "1. e2-e4 e7-e5 2. Ng1-f3 Nb8-c6 *",  // long algebraic
        "1. Pe2-e4 Pe7-e5 2. Ng1xf3 Nb8:c6 *",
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

// Long algebraic moves, with any capture mark, and "e.p." after an
// en-passant capture, joined or apart; a piece letter that is not the
// piece on the from-square is refused.
TEST(PgnReader, LongAlgebraicAndEnPassantMarks) {
    const struct {
        const char* fen;  // empty: the initial position
        const char* moveText;
        const char* line;  // the main line read
        bool whole;        // read to its end
    } cases[] = {
        {"", "1. e2-e4 d7-d5 2. e4xd5 Qd8xd5 3. Nb1-c3 Qd5xa2 4. Ra1:a2 *", "e2e4 d7d5 e4d5 d8d5 b1c3 d5a2 a1a2", true},
        {"", "1. e4 a6 2. e5 d5 3. exd6 e.p. *", "e2e4 a7a6 e4e5 d7d5 e5d6", true},
        {"", "1. e4 a6 2. e5 d5 3. e5xd6 e.p. Qxd6 *", "e2e4 a7a6 e4e5 d7d5 e5d6 d8d6", true},
        {"", "1. e4 a6 2. e5 d5 3. exd6e.p. *", "e2e4 a7a6 e4e5 d7d5 e5d6", true},
        {"", "1. e4 a6 2. e5 d5 3. exd6 {taken in passing} e.p. *", "e2e4 a7a6 e4e5 d7d5 e5d6", true},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "1. b7-b8=Q+ Ke7 *", "b7b8Q e8e7", true},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "1. b7-b8N Kf7 *", "b7b8N e8f7", true},
        {"", "1. Pg1-f3 *", "", false},        // a knight stands on g1
        {"", "1. e4 e5 2. e.p. *", "e2e4 e7e5", false},  // no en-passant capture before it
        {"", "1. e2-e5 *", "", false},
    };
    for (const auto& c : cases) {
        std::string text = "[Event \"forms\"]\n";
        if (c.fen[0]) text += std::string("[FEN \"") + c.fen + "\"]\n";
        text += std::string("\n") + c.moveText + "\n";
        const std::vector<PgnGame> games = readAll(text);
        ASSERT_EQ(games.size(), 1u) << c.moveText;
        EXPECT_EQ(mainLine(games[0]), c.line) << c.moveText;
        EXPECT_EQ(games[0].stopped.empty(), c.whole) << c.moveText << ": " << games[0].stopped;
    }
}

// A file is read byte for byte as a block of text is: a NUL is a character
// like any other (a blank in a comment or tag, unreadable text among the
// moves), whatever line or chunk of the file it falls in.
TEST(PgnReader, AFileReadsAsTheSameBytesInMemory) {
    using namespace std::string_literals;
    const std::string next = "\n[Event \"next\"]\n\n1. d4 d5 *\n";
    const struct {
        const char* name;
        std::string text;
        int games;
        const char* firstLine;  // the main line of the first game
    } cases[] = {
        {"a NUL in a comment", "[Event \"a\"]\n\n1. e4 {one\0two} e5 *\n"s + next, 2, "e2e4 e7e5"},
        {"a NUL in a tag", "[Event \"a\0b\"]\n\n1. e4 *\n"s + next, 2, "e2e4"},
        {"a NUL among the moves", "[Event \"a\"]\n\n1. e4 \0 e5 *\n"s + next, 2, "e2e4"},
        {"a NUL before a line feed", "[Event \"a\"]\n\n1. e4 {open\0\n} e5 *\n"s + next, 2, "e2e4 e7e5"},
        {"NULs on a line longer than a chunk",
         "[Event \"a\"]\n\n1. e4 {"s + std::string(70000, '\0') + "} e5 *\n" + next, 2, "e2e4 e7e5"},
        {"a tag longer than a chunk", "[Event \""s + std::string(70000, 'x') + "\"]\r\n\r\n1. e4 *\r\n" + next, 2,
         "e2e4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<PgnGame> inMemory = readAll(c.text), fromFile = readAllFromFile(c.text);
        ASSERT_EQ(fromFile.size(), std::size_t(c.games));
        EXPECT_EQ(mainLine(fromFile[0]), c.firstLine);
        EXPECT_EQ(mainLine(fromFile.back()), "d2d4 d7d5");
        ASSERT_EQ(inMemory.size(), fromFile.size());
        for (std::size_t i = 0; i < fromFile.size(); ++i) {
            EXPECT_EQ(fromFile[i].firstLine, inMemory[i].firstLine);
            EXPECT_EQ(fromFile[i].stopped, inMemory[i].stopped);
        }
        EXPECT_EQ(writeAll(fromFile), writeAll(inMemory));
    }
}

// Input that is not read as games is said, on the game being read when it
// was lost (or a game of its own after the last), and written with it.
TEST(PgnReader, LostInputIsSaid) {
    const std::string open = "Input lost from line ";
    const std::string comment =
        ": the brace comment opened there is not closed, so the rest of the input is read as its text";
    const struct {
        const char* name;
        std::string text;
        int games;
        std::string lost;  // the note of the last game
        const char* line;  // the main line of the last game
    } cases[] = {
        {"a comment open in the move text", "[Event \"a\"]\n\n1. e4 {open e5 *\n\n[Event \"b\"]\n\n1. d4 *\n", 1,
         open + "3" + comment, "e2e4"},
        {"a comment open between games", "[Event \"a\"]\n\n1. e4 *\n{open\n[Event \"b\"]\n\n1. d4 *\n", 2,
         open + "4" + comment, ""},
        {"a comment open before any game", "\n{open\n[Event \"b\"]\n\n1. d4 *\n", 1, open + "2" + comment, ""},
        {"a comment open after a fault", "[Event \"a\"]\n\n1. e4 Ke7 {open\n\n[Event \"b\"]\n\n1. d4 *\n", 1,
         open + "3" + comment, "e2e4"},
        {"a '<' open", "[Event \"a\"]\n\n1. e4 <open e5 *\n\n[Event \"b\"]\n\n1. d4 *\n", 1,
         open + "3: the '<' opened there is not closed by '>', so the rest of the input is passed over", "e2e4"},
        {"everything closed", "[Event \"a\"]\n\n1. e4 {closed} <closed> *\n", 1, "", "e2e4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool fromFile : {false, true}) {
            const std::vector<PgnGame> games = fromFile ? readAllFromFile(c.text) : readAll(c.text);
            ASSERT_EQ(games.size(), std::size_t(c.games));
            for (std::size_t i = 0; i + 1 < games.size(); ++i) EXPECT_EQ(games[i].lost, "");
            const PgnGame& last = games.back();
            EXPECT_EQ(last.lost, c.lost);
            EXPECT_EQ(mainLine(last), c.line);
            // A count of the games finds the same games and the same note.
            PgnReader counting = pgnTextReader(c.text.data(), c.text.size());
            PgnGame counted;
            std::string lastNote;
            int n = 0;
            for (; readPgnGame(counting, counted, false); ++n) lastNote = counted.lost;
            EXPECT_EQ(n, c.games);
            EXPECT_EQ(lastNote, c.lost);
            if (c.lost.empty()) continue;
            const std::string written = writePgnGame(last);
            EXPECT_NE(written.find("{Input lost from"), std::string::npos) << written;
        }
    }
}

// A game is read up to MaxGamePly plies; the note says where and why.
TEST(PgnReader, AGameLongerThanTheHistoryStopsWithANote) {
    std::string moves;
    static const char* const cycle[] = {"Nf3 ", "Nf6 ", "Ng1 ", "Ng8 "};
    for (int ply = 0; ply < MaxGamePly + 10; ++ply) moves += cycle[ply % 4];
    const std::vector<PgnGame> games = readAll("[Event \"long\"]\n\n" + moves + "*\n\n[Event \"b\"]\n1. d4 *\n");
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].line.moves.size(), std::size_t(MaxGamePly));
    EXPECT_NE(games[0].stopped.find("the game is longer than 735 plies, the most that is read"), std::string::npos)
        << games[0].stopped;
    EXPECT_EQ(mainLine(games[1]), "d2d4");
}

}  // namespace
