// SPDX-License-Identifier: GPL-3.0-or-later
// Building a book from small PGN fixtures: the exact file the games give,
// what each rule of the reader keeps and drops, the messages, and damaged
// or hostile input.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "book/book_build.h"
#include "tests/book/book_fixture.h"
#include "tests/platform/captured_output.h"

namespace {

using namespace bookfixture;

// The first 26 moves of a real game; the text is cut at "26.".
const char* longGame =
    "1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6 5. Nf3 O-O 6. Be2 e5 7. Be3 c6 8. d5 Ng4 9. Bg5 f6 10. Bh4 h5 11. O-O Nh6 12. Bg3\n"
    "g5 13. h3 Na6 14. Rc1 f5 15. exf5 Nxf5 16. Nd2 g4 17. hxg4 hxg4 18. Bxg4 Nxg3 19. fxg3 Rxf1+ 20. Nxf1 Qb6+ 21. Kh2 Qxb2\n"
    "22. Bf3 Bd7 23. dxc6 Bxc6 24. Bd5+ Bxd5 25. Rc2 Qa3 26. Nxd5 Rf8 27. Ne7+ Kf7 1-0\n";

std::string game(const char* result, const std::string& moves) {
    return std::string("[Event \"?\"]\n[Result \"") + result + "\"]\n\n" + moves + "\n\n";
}

// The plies of a move text, move numbers left out.
std::vector<std::string> prefixes(const std::string& moves, int plies) {
    std::vector<std::string> lines;
    std::istringstream words(moves);
    std::string word, line;
    while (int(lines.size()) < plies && words >> word) {
        if (std::isdigit(static_cast<unsigned char>(word[0]))) continue;
        line += (line.empty() ? "" : " ") + word;
        lines.push_back(line);
    }
    return lines;
}

class BookBuildTest : public ::testing::Test {
protected:
    // Builds the book of `pgn`; returns what was printed.
    std::string build(const std::string& pgn) {
        writeText(folder.file("games.pgn"), pgn);
        CapturedOutput output;
        buildBook(folder.file("games.pgn").c_str(), book().c_str());
        return output.take();
    }
    std::string book() const { return folder.file("ZarnBook.bin"); }
    // Number of entries in the written book.
    static int entryCount(const Bytes& file) {
        int n = 0;
        for (int slot = 0; slot < BookIndexSlots; ++slot) {
            const std::uint32_t at = getU32(file.data() + 4 * slot);
            if (at != NoBucket) n += int(getU32(file.data() + at));
        }
        return n;
    }
    std::string doneLines() const { return "Done!\nCreating " + book() + " ... Done!\n"; }

    Folder folder;
};

// Without a single game there is nothing to replace the user's book with:
// it stays as it was, and the build says why and fails. A path that is not
// a regular file is refused without being read (a pipe would never end).
TEST_F(BookBuildTest, NoGamesLeaveTheOldBookAsItWas) {
    const Bytes old = sectionOf({{.line = "e4", .frequency = 7}});
    const std::string pgn = folder.file("games.pgn");
    const std::string none = "No games found in '" + pgn + "': " + book() + " is left as it was\n";
    const struct {
        const char* name;
        std::string path;
        std::string printed;
        std::function<void()> make;
    } cases[] = {
        {"an empty file", pgn, none, [&] { writeText(pgn, ""); }},
        {"games without a Result tag", pgn, none,
         [&] { writeText(pgn, "[Event \"?\"]\n\n1. e4 e5 2. Nf3 *\n\n[Event \"?\"]\n\n1. d4 d5\n"); }},
        {"a result tag without move text", pgn, none, [&] { writeText(pgn, "[Result \"1-0\"]\n"); }},
        {"a folder", folder.file("games"), "Cannot open PGN file '" + folder.file("games") + "' (not a regular file)\n",
         [&] { mkdir(folder.file("games").c_str(), 0755); }},
        {"a named pipe", folder.file("pipe"), "Cannot open PGN file '" + folder.file("pipe") + "' (not a regular file)\n",
         [&] { mkfifo(folder.file("pipe").c_str(), 0644); }},
        {"a device without end", "/dev/zero", "Cannot open PGN file '/dev/zero' (not a regular file)\n", [] {}},
    };
    alarm(60);  // a read that never ends fails the run instead of stalling it
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(book(), old);
        c.make();
        CapturedOutput output;
        EXPECT_FALSE(buildBook(c.path.c_str(), book().c_str()));
        EXPECT_EQ(output.take(), c.printed);
        EXPECT_EQ(readBytes(book()), old);
    }
    alarm(0);
}

TEST_F(BookBuildTest, FrequencyAndResultForTheSideThatMoved) {
    const std::string printed = build(game("1-0", "1. e4 e5") + game("1-0", "1. e4 c5") + game("0-1", "1. e4 e5") +
                                      game("1/2-1/2", "1. e4 e5 2. Nf3"));
    EXPECT_EQ(printed, "\rProcessing game: 1 ... \rProcessing game: 2 ... \rProcessing game: 3 ... "
                       "\rProcessing game: 4 ... " + doneLines());
    const Bytes file = readBytes(book());
    const struct {
        const char* line;
        int frequency, winLoss;
    } expected[] = {
        {"e4", 4, 1},        // White moved: +1 +1 -1 +0
        {"e4 e5", 3, 0},     // Black moved: -1 +1 -0
        {"e4 c5", 1, -1},
        {"e4 e5 Nf3", 1, 0},
    };
    for (const auto& e : expected) {
        const long at = offsetOf(file, e.line);
        ASSERT_GT(at, 0) << e.line;
        const BookEntry entry = entryAt(file, at);
        EXPECT_EQ(entry.frequency, e.frequency) << e.line;
        EXPECT_EQ(entry.winLoss, e.winLoss) << e.line;
        EXPECT_EQ(entry.bookScore, 0) << e.line;
        EXPECT_EQ(entry.learned, 0);
        EXPECT_EQ(entry.learnFreq, 0);
        EXPECT_EQ(entry.skipCount, 0);
        EXPECT_EQ(entry.bookFlags, 0);
    }
    EXPECT_EQ(entryCount(file), 4);
    // The file is exactly the index and the four buckets, in slot order.
    EXPECT_EQ(file, sectionOf({{.line = "e4", .frequency = 4, .winLoss = 1},
                               {.line = "e4 e5", .frequency = 3},
                               {.line = "e4 c5", .frequency = 1, .winLoss = -1},
                               {.line = "e4 e5 Nf3", .frequency = 1}}));
}

// A game whose Variant tag names Chess960 is passed over and not counted,
// from the standard start or its own; any other variant reads as standard
// chess. A Fischer random FEN without the tag adds no position either.
TEST_F(BookBuildTest, Chess960GamesAreSkipped) {
    const std::string fischerFen = "[FEN \"bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq - 0 1\"]\n";
    const std::string printed =
        build(game("1-0", "1. e4 e5") + "[Variant \"Chess960\"]\n" + game("1-0", "1. e4 c5") +
              "[Variant \"chess 960\"]\n" + fischerFen + game("0-1", "1. d4 O-O") + "[Variant \"crazyhouse\"]\n" +
              game("0-1", "1. d4 d5") + fischerFen + game("1-0", "1. e4 O-O"));
    EXPECT_EQ(printed, "\rProcessing game: 1 ... \rProcessing game: 2 ... \rProcessing game: 3 ... " + doneLines());
    EXPECT_EQ(readBytes(book()), sectionOf({{.line = "e4", .frequency = 1, .winLoss = 1},
                                            {.line = "e4 e5", .frequency = 1, .winLoss = -1},
                                            {.line = "d4", .frequency = 1, .winLoss = -1},
                                            {.line = "d4 d5", .frequency = 1, .winLoss = 1}}));

    // Chess960 games alone are no games: the old book stays.
    const Bytes old = readBytes(book());
    EXPECT_EQ(build("[Variant \"960\"]\n" + game("1-0", "1. e4 e5")),
              "No games found in '" + folder.file("games.pgn") + "': " + book() + " is left as it was\n");
    EXPECT_EQ(readBytes(book()), old);
}

TEST_F(BookBuildTest, TwentyFiveMovesAreReadAndLateSinglePositionsDropped) {
    const auto plies = prefixes(longGame, 52);
    ASSERT_EQ(plies.size(), 52u);
    const struct {
        int games;
        int written;  // positions in the book
    } cases[] = {
        {1, 39},  // plies 40..50 reach move pair 20 and were met once
        {2, 50},  // met twice, every position of the 25 moves stays
    };
    for (const auto& c : cases) {
        std::string pgn;
        for (int i = 0; i < c.games; ++i) pgn += game("1-0", longGame);
        build(pgn);
        const Bytes file = readBytes(book());
        EXPECT_EQ(entryCount(file), c.written);
        for (int ply = 1; ply <= 50; ++ply)
            EXPECT_EQ(offsetOf(file, plies[ply - 1]) > 0, ply < 40 || c.games == 2) << "ply " << ply;
        EXPECT_LT(offsetOf(file, plies[50]), 0) << "26. Nxd5 is not read";
    }
}

TEST_F(BookBuildTest, ARepeatedPositionEndsTheGame) {
    // After 2...Ng8 the initial position is back: the game ends, without it.
    build(game("1-0", "1. Nf3 Nf6 2. Ng1 Ng8 3. e4 e5"));
    const Bytes file = readBytes(book());
    EXPECT_EQ(entryCount(file), 3);
    EXPECT_GT(offsetOf(file, "Nf3 Nf6 Ng1"), 0);
    EXPECT_LT(offsetOf(file, "Nf3 Nf6 Ng1 Ng8 e4"), 0);
}

// The PGN reader's forms (suffixes, comments, variations, NAGs) are read as
// PGN; a move that is not legal stops the game there with where and why.
TEST_F(BookBuildTest, UnreadableMoveTextsStopTheirGameWithWhereAndWhy) {
    const struct {
        const char* name;
        std::string moves;
        int written;
        const char* error;  // after "Error processing game:", empty for none
    } cases[] = {
        {"a suffix of five marks", "1. e4 e5 2. Nf3!!!!! Nc6", 4, ""},
        {"a suffix of six marks", "1. e4 e5 2. Nf3!!!!!! Nc6", 4, ""},
        {"a comment", "1. e4 {the best} e5", 2, ""},
        {"a variation, not added", "1. e4 (1. d4 d5) e5", 2, ""},
        {"a NAG", "1. e4 $1 e5 2. Nf3", 3, ""},
        {"an illegal move", "1. e4 e5 2. Ke3 Nc6", 2, "Reading stopped at 2. Ke3 (line 4): not a legal move"},
        {"unreadable text", "1. e4 e5 & Nf3", 2, "Reading stopped at 2. & (line 4): unreadable text"},
        {"castling both ways", "1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O d6 5. d3 Bg4 6. Nc3 Qd7 7. Be3 0-0-0", 14, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = build(game("1-0", c.moves + " 1-0"));
        const std::string error = "Error processing game:\n" + std::string(c.error) + "\n";
        EXPECT_EQ(printed.find("Error processing game:") != std::string::npos, c.error[0] != '\0') << printed;
        if (c.error[0]) {
            EXPECT_NE(printed.find(error), std::string::npos) << printed;
        }
        EXPECT_EQ(entryCount(readBytes(book())), c.written);
    }
    // A fault after the 25th move is not read by the book.
    const std::string printed = build(game("1-0", std::string(longGame).substr(0, std::strlen(longGame) - 5) + " Ke9 1-0"));
    EXPECT_EQ(printed.find("Error processing game:"), std::string::npos) << printed;
}

// Every byte of the file is read as the PGN reader reads it (a NUL is a
// character like any other), long algebraic moves and "e.p." apart are
// read, and input that is not read as games is said on a line of its own.
TEST_F(BookBuildTest, EveryByteIsReadAndLostInputIsSaid) {
    using namespace std::string_literals;
    const struct {
        const char* name;
        std::string pgn;
        int games;          // counted as "Processing game"
        std::string said;   // printed on a line of its own, empty for none
        int written;
    } cases[] = {
        {"a NUL in a comment", game("1-0", "1. e4 {one\0two} e5 1-0"s) + game("0-1", "1. d4 0-1"), 2, "", 3},
        {"a NUL in a tag", "[Event \"a\0b\"]\n"s + game("1-0", "1. e4 1-0").substr(12) + game("0-1", "1. d4 0-1"), 2,
         "", 2},
        {"long algebraic", game("1-0", "1. e2-e4 e7-e5 2. Ng1-f3 Nb8xc6 1-0"), 1, "", 4},
        {"e.p. apart from its capture", game("1-0", "1. e4 a6 2. e5 d5 3. exd6 e.p. 1-0"), 1, "", 5},
        {"a comment left open", game("1-0", "1. e4 {open e5 1-0") + game("0-1", "1. d4 0-1"), 1,
         "Input lost from line 4: the brace comment opened there is not closed, so the rest of the input is read as "
         "its text\n",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string printed = build(c.pgn);
        EXPECT_NE(printed.find("Processing game: " + std::to_string(c.games) + " ..."), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Processing game: " + std::to_string(c.games + 1)), std::string::npos) << printed;
        EXPECT_EQ(printed.find("Error processing game:"), std::string::npos) << printed;
        if (!c.said.empty()) {
            EXPECT_NE(printed.find(" ... " + c.said + doneLines()), std::string::npos) << printed;
        }
        EXPECT_EQ(entryCount(readBytes(book())), c.written);
    }
}

TEST_F(BookBuildTest, MissingFileAndFullPool) {
    CapturedOutput output;
    EXPECT_FALSE(buildBook(folder.file("none.pgn").c_str(), book().c_str()));
    EXPECT_EQ(output.take(), "Cannot open PGN file '" + folder.file("none.pgn") + "'\n");
    EXPECT_TRUE(readBytes(book()).empty());

    // A pool of two buckets holds the first two positions (in two slots).
    BookBuilder builder;
    ASSERT_TRUE(builderStart(builder));
    builder.poolLimit = 2 * sizeof(PoolBucket);
    EXPECT_EQ(addGameText(builder, "1. e4 e5 2. Nf3", 1), 0);
    EXPECT_EQ(output.take(), "Game file is too big to process\n");
    std::FILE* file = std::fopen(book().c_str(), "wb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(writeBook(builder, file));
    std::fclose(file);
    EXPECT_EQ(readBytes(book()),
              sectionOf({{.line = "e4", .frequency = 1, .winLoss = 1}, {.line = "e4 e5", .frequency = 1, .winLoss = -1}}));
}

TEST_F(BookBuildTest, HostileFilesGiveABookOfWhatWasRead) {
    std::string longLines = game("1-0", "1. e4 e5") + "[Result \"1-0\"]\n" + std::string(5000, '[') + "\n" +
                            "1. d4 " + std::string(1000, ' ') + "d5 " + std::string(3000, 'x') + "\n";
    std::string binary;
    for (int i = 0; i < 200000; ++i) binary += char((i * 7919 + i / 3) & 0xFF);
    std::string cutShort = game("0-1", "1. e4 e5") + "[Result \"1-0\"]\n\n1. d4 d";
    const struct {
        const char* name;
        std::string pgn;
        bool games;  // false: nothing to build from, the book stays as it was
    } cases[] = {
        {"lines longer than 255 characters", longLines, true},
        {"a binary file", binary, false},
        {"binary after a game", game("1-0", "1. e4 e5") + binary, true},
        {"a file cut in a game", cutShort, true},
        {"a result tag without a quote's end", "[Result \"", false},
        {"NAGs", game("1-0", "1. e4 $1 e5"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes before = readBytes(book());
        const std::string printed = build(c.pgn);
        if (!c.games) {
            EXPECT_NE(printed.find("No games found"), std::string::npos) << printed.substr(0, 300);
            EXPECT_EQ(readBytes(book()), before);
            continue;
        }
        EXPECT_NE(printed.find(doneLines()), std::string::npos) << printed.substr(0, 300);
        const Bytes file = readBytes(book());
        ASSERT_GE(file.size(), BookIndexBytes);
        BookFile reader;
        EXPECT_TRUE(bookFileOpen(reader, book().c_str()));
        bookFileClose(reader);
    }
}

TEST_F(BookBuildTest, AHundredMegabyteFile) {
    // A game and a long run of comment text without line ends, again and again.
    const std::string block = game("1-0", "1. e4 e5 2. Nf3 Nc6 1-0") + std::string(1 << 20, 'z') + "\n";
    {
        std::ofstream out(folder.file("games.pgn"), std::ios::binary);
        for (int i = 0; i < 100; ++i) out << block;
    }
    CapturedOutput output;
    buildBook(folder.file("games.pgn").c_str(), book().c_str());
    const std::string printed = output.take();
    EXPECT_NE(printed.find("\rProcessing game: 100 ... " + doneLines()), std::string::npos)
        << printed.substr(printed.size() > 400 ? printed.size() - 400 : 0);
    const Bytes file = readBytes(book());
    EXPECT_EQ(entryAt(file, offsetOf(file, "e4 e5 Nf3 Nc6")).frequency, 100);
}

}  // namespace
