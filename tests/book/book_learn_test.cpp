// SPDX-License-Identifier: GPL-3.0-or-later
// Learning into hand-made books: which entries of the engine's book line
// change, by how much, and when nothing may change at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "book/book.h"
#include "book/book_file.h"
#include "board/notation.h"
#include "common/settings.h"
#include "tests/book/book_fixture.h"
#include "tests/platform/captured_output.h"

namespace {

using namespace bookfixture;

// 24 plies of a real game; the book holds every position of its first 20.
const std::vector<std::string> moves = {"d4", "Nf6", "c4", "g6",  "Nc3", "Bg7", "e4", "d6",  "Nf3", "O-O", "Be2", "e5",
                                        "Be3", "c6", "d5", "Ng4", "Bg5", "f6",  "Bh4", "h5", "O-O", "Nh6", "Bg3", "g5"};

std::string lineOf(int plies) {
    std::string line;
    for (int i = 0; i < plies; ++i) line += (i ? " " : "") + moves[i];
    return line;
}

class BookLearnTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<Row> rows;
        for (int ply = 1; ply <= 20; ++ply) rows.push_back({.line = lineOf(ply), .frequency = 10, .learned = 2, .learnFreq = 3});
        bytes = sectionOf(rows);
        writeBytes(path(), bytes);
        bookClose();
        bookOpenPath(path().c_str());
        ASSERT_TRUE(bookIsOpen());
        pos = std::make_unique<Position>();
    }
    void TearDown() override { bookClose(); }
    std::string path() const { return folder.file("ZarnBook.bin"); }
    // The entry after `plies` moves, as the file holds it now.
    BookEntry entryAfter(int plies) const {
        const Bytes now = readBytes(path());
        return entryAt(now, offsetOf(now, lineOf(plies)));
    }
    // Learns from a game of `played` plies whose last book move was at ply `lastBook`.
    void learn(int played, int lastBook, int score, BookGame game = {false, true}, bool chess960 = false) {
        playLine(*pos, lineOf(played), chess960);
        const U64 key = pos->key;
        bookLearn(*pos, lastBook, score, game);
        EXPECT_EQ(pos->key, key);
        EXPECT_EQ(pos->historyPly, played);
    }

    Folder folder;
    Bytes bytes;
    std::unique_ptr<Position> pos;
};

TEST_F(BookLearnTest, ALostLongLineTeachesEveryBookMoveAndSkipsTheLastTwo) {
    // The engine played Black; its last book move was at ply 17 (the 18th move).
    learn(24, 17, -250);
    for (int ply = 1; ply <= 20; ++ply) {
        const BookEntry e = entryAfter(ply);
        const bool engines = ply % 2 == 0 && ply <= 18;  // reached by the engine's moves at plies 1, 3, ..., 17
        EXPECT_EQ(e.learned, engines ? 1 : 2) << ply;
        EXPECT_EQ(e.learnFreq, engines ? 4 : 3) << ply;
        EXPECT_EQ(e.skipCount, engines && ply >= 16 ? 1 : 0) << ply;
        EXPECT_EQ(e.frequency, 10);
    }
}

TEST_F(BookLearnTest, AShortLineSkipsNothingAndAWinAgainstAProgramCounts) {
    learn(12, 6, -200);  // White; book moves at plies 0, 2, 4, 6
    learn(12, 6, 300);
    for (int ply = 1; ply <= 20; ++ply) {
        const BookEntry e = entryAfter(ply);
        const bool engines = ply % 2 == 1 && ply <= 7;
        EXPECT_EQ(e.learned, 2) << ply;
        EXPECT_EQ(e.learnFreq, engines ? 5 : 3) << ply;
        EXPECT_EQ(e.skipCount, 0) << ply;
    }
}

TEST_F(BookLearnTest, NothingChangesWhenThereIsNothingToLearn) {
    const struct {
        const char* name;
        int played, lastBook, score;
        BookGame game;
        bool chess960 = false;
    } cases[] = {
        {"a won game against a human", 24, 17, 400, {false, false}},
        {"a game from a set-up position", 24, 17, -400, {true, true}},
        {"a book line of three plies", 12, 3, -400, {false, true}},
        {"four plies after the book", 21, 17, -400, {false, true}},
        {"a Chess960 game on the same squares", 24, 17, -400, {false, true}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        learn(c.played, c.lastBook, c.score, c.game, c.chess960);
        EXPECT_EQ(readBytes(path()), bytes);
    }
}

// A book the engine may not write (another user's file) is played from, and
// neither learning nor a skip count ever writes to it.
TEST_F(BookLearnTest, ABookOpenedForReadingOnlyIsPlayedAndNeverWritten) {
    std::vector<Row> rows = {{.line = "d4", .frequency = 10, .skipCount = 2}, {.line = "e4", .frequency = 10}};
    for (int ply = 2; ply <= 20; ++ply) rows.push_back({.line = lineOf(ply), .frequency = 10});
    bytes = sectionOf(rows);
    writeBytes(path(), bytes);
    bookClose();
    ASSERT_TRUE(bookFileOpen(engineBook, path().c_str(), BookAccess::ReadOnly));
    EXPECT_FALSE(engineBook.writable);

    setInitialPositionOn(*pos);
    for (int probe = 0; probe < 3; ++probe)  // d4 waits for its skip count, which cannot go down
        EXPECT_EQ(moveToSan(*pos, bookChooseMove(*pos, 0, BookMode::Play, {false, true})), std::string("e4"));
    learn(24, 17, -250);
    EXPECT_EQ(readBytes(path()), bytes);
    const long d4 = offsetOf(bytes, "d4");
    EXPECT_FALSE(bookFileLowerSkipCount(engineBook, std::uint32_t(d4)));
    EXPECT_FALSE(bookFileUpdateEntry(engineBook, std::uint32_t(d4), bookKeyHigh(keyAfter("d4")),
                                     [](BookEntry& e) { e.learned = 9; }));
    EXPECT_EQ(readBytes(path()), bytes);
}

// The same reached the ordinary way: a file without write permission. The
// note comes only while learning is on, at the opening or when learning is
// switched on later, and once a run.
TEST_F(BookLearnTest, ABookWithoutWritePermissionOpensForReadingWithANoteWhileLearning) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind root";
    const std::uint32_t savedFlags = settings.optionFlags;
    settings.optionFlags = FlagUci;
    bookClose();
    ASSERT_EQ(chmod(path().c_str(), 0444), 0);
    const std::string note = "info string book opened read-only, learning is off: " + path() + "\n";
    CapturedOutput output;
    bookOpenPath(path().c_str());
    EXPECT_EQ(output.take(), "") << "learning off";
    ASSERT_TRUE(bookIsOpen());
    EXPECT_FALSE(engineBook.writable);
    settings.optionFlags |= FlagLearn;
    bookNoteLearningCannotWrite();
    EXPECT_EQ(output.take(), note) << "learning switched on";
    bookClose();
    bookOpenPath(path().c_str());
    bookNoteLearningCannotWrite();
    EXPECT_EQ(output.take(), "") << "said once a run";
    learn(24, 17, -250);
    EXPECT_EQ(readBytes(path()), bytes);
    settings.optionFlags = savedFlags;
}

TEST_F(BookLearnTest, APositionMissingFromTheBookEndsThePass) {
    // A book without the position after ply 5: plies 1 and 3 are taught, no later one.
    std::vector<Row> rows;
    for (int ply = 1; ply <= 20; ++ply)
        if (ply != 5) rows.push_back({.line = lineOf(ply), .frequency = 10});
    bytes = sectionOf(rows);
    writeBytes(path(), bytes);
    bookClose();
    bookOpenPath(path().c_str());
    learn(24, 16, -300);  // White: book moves at plies 0, 2, ..., 16
    const Bytes now = readBytes(path());
    for (int ply = 1; ply <= 20; ++ply) {
        if (ply == 5) continue;
        EXPECT_EQ(entryAt(now, offsetOf(now, lineOf(ply))).learnFreq, ply == 1 || ply == 3 ? 1 : 0) << ply;
    }
}

TEST_F(BookLearnTest, ASecondSectionGetsTheSameFiguresAndIsReadWithItsOwnOffsets) {
    // Section 1 repeats the first plies of the line with other figures (too
    // rare to be played from).
    std::vector<Row> second;
    for (int ply = 1; ply <= 6; ++ply) second.push_back({.line = lineOf(ply), .frequency = 4, .learned = -5, .learnFreq = 9});
    // A move only section 1 knows: after 1. d4 Nf6 the book has 2. c4 in section 0 and 2. Nf3 in section 1.
    second.push_back({.line = "d4 Nf6 Nf3", .frequency = 6});
    const Bytes first = bytes;
    Bytes file = first;
    const Bytes tail = sectionOf(second);
    file.insert(file.end(), tail.begin(), tail.end());
    writeBytes(path(), file);
    bookClose();
    bookOpenPath(path().c_str());

    playLine(*pos, "d4 Nf6");
    int (*saved)() = bookRandom;
    bookRandom = [] { return 0; };
    EXPECT_EQ(moveToSan(*pos, bookChooseMove(*pos, 1, BookMode::Play, {})), std::string("Nf3"));
    bookRandom = saved;

    learn(12, 6, -300);
    const Bytes now = readBytes(path());
    for (int ply = 1; ply <= 6; ++ply) {
        const BookEntry zero = entryAt(now, offsetOf(now, lineOf(ply)));
        const BookEntry one = entryAt(now, offsetOf(now, lineOf(ply), first.size()));
        const bool engines = ply % 2 == 1;
        EXPECT_EQ(zero.learnFreq, engines ? 4 : 3) << ply;
        EXPECT_EQ(one.learnFreq, engines ? 4 : 9) << ply;
        EXPECT_EQ(one.learned, engines ? 1 : -5) << ply;
        EXPECT_EQ(one.frequency, 4) << ply;
    }
}

}  // namespace
