// SPDX-License-Identifier: GPL-3.0-or-later
// The opening book seen from outside: "/CB" builds ZarnBook.bin in the
// working directory from a PGN file, and a game by each protocol plays its
// first moves from it at once, without a search, then leaves it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/book_fixture.h"
#include "tests/e2e/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

EngineLaunch launchIn(const ScratchDir& dir, std::vector<std::string> arguments = {}) {
    EngineLaunch launch;
    launch.program = ZARN_ENGINE;
    launch.workDir = dir.path();
    launch.arguments = std::move(arguments);
    return launch;
}

// The line before `wanted` once `wanted` arrives, or nothing.
std::optional<std::string> lineBefore(EngineProcess& engine, const std::string& wanted) {
    const Lines lines = engine.readUntil(wanted, 20000);
    if (lines.size() < 2 || lines.back() != wanted) return std::nullopt;
    return lines[lines.size() - 2];
}

// Lines up to and including the first that begins with `prefix`.
Lines untilPrefix(EngineProcess& engine, const std::string& prefix) {
    Lines lines;
    while (auto line = engine.readLine(20000)) {
        lines.push_back(*line);
        if (line->rfind(prefix, 0) == 0) break;
    }
    return lines;
}

TEST(Book, BuildingWritesTheBookAndEnds) {
    ScratchDir dir;
    EXPECT_EQ(buildBookIn(dir, fiveGames()),
              (Lines{"\rProcessing game: 1 ... \rProcessing game: 2 ... \rProcessing game: 3 ... "
                     "\rProcessing game: 4 ... \rProcessing game: 5 ... Done!",
                     "Creating ZarnBook.bin ... Done!"}));
    EXPECT_EQ(buildBookIn(dir, "", 1), (Lines{"No games found in 'games.pgn': ZarnBook.bin is left as it was"}));

    EngineProcess missing(launchIn(dir, {"/CB", "none.pgn"}));
    const Lines lines = missing.readAll();
    EXPECT_EQ(missing.waitExit(), 1);
    EXPECT_EQ(lines.back(), "Cannot open PGN file 'none.pgn'");
}

// "/CB" reads every byte of the file: a NUL loses no game, and input that
// is not read as games is said on a line of its own.
TEST(Book, BuildingReadsEveryByteAndSaysWhatItLost) {
    using namespace std::string_literals;
    const std::string second = "[Event \"?\"]\n[Result \"0-1\"]\n\n1. d4 d5 0-1\n\n";
    const struct {
        const char* name;
        std::string pgn;
        Lines printed;
    } cases[] = {
        {"a NUL in a comment", "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 {one\0two} e5 1-0\n\n"s + second,
         {"\rProcessing game: 1 ... \rProcessing game: 2 ... Done!", "Creating ZarnBook.bin ... Done!"}},
        {"long algebraic and e.p. apart",
         "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e2-e4 a6 2. e5 d5 3. exd6 e.p. 1-0\n\n"s + second,
         {"\rProcessing game: 1 ... \rProcessing game: 2 ... Done!", "Creating ZarnBook.bin ... Done!"}},
        {"a comment left open", "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 {open e5 1-0\n\n"s + second,
         {"\rProcessing game: 1 ... Input lost from line 4: the brace comment opened there is not closed, so the rest "
          "of the input is read as its text",
          "Done!", "Creating ZarnBook.bin ... Done!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        EXPECT_EQ(buildBookIn(dir, c.pgn), c.printed);
    }
}

// An engine started in a folder that holds the book of fiveGames().
class BookGame : public ::testing::Test {
protected:
    void SetUp() override {
        buildBookIn(dir, fiveGames());
        engine = std::make_unique<EngineProcess>(launchIn(dir));
    }
    void TearDown() override {
        engine->send("quit");
        EXPECT_EQ(engine->waitExit(), 0);
    }
    void startUci() {
        engine->send("uci");
        engine->readUntil("uciok");
    }
    // A search: output that does not begin like a book move, up to the move.
    void expectSearchUntil(const std::string& movePrefix, const std::string& firstPrefix) {
        const Lines searched = untilPrefix(*engine, movePrefix);
        ASSERT_GE(searched.size(), 2u);
        EXPECT_EQ(searched.front().rfind(firstPrefix, 0), 0u) << searched.front();
        EXPECT_EQ(searched.back().rfind(movePrefix, 0), 0u);
    }

    ScratchDir dir;
    std::unique_ptr<EngineProcess> engine;
};

TEST_F(BookGame, AnXboardGamePlaysFromTheBookThenSearches) {
    engine->send("xboard");
    engine->send("new");
    engine->send("sd 2");
    engine->send("bk");
    const Lines listed = engine->readUntil(" e4\t[360, 5, 5, 0/0]");
    ASSERT_GE(listed.size(), 2u);
    EXPECT_EQ(listed[listed.size() - 2], " Move\t[Weight, Frequency, Win/Loss, Learned/LearnFreq]");
    EXPECT_EQ(engine->readLine(), " ");
    EXPECT_EQ(engine->readLine(), "");

    engine->send("go");
    EXPECT_EQ(lineBefore(*engine, "move e4"), "0 0 0 0 book ( e4 )");
    const struct {
        const char* reply;
        const char* thinking;
        const char* move;
    } book[] = {{"e7e5", "0 0 0 0 book ( Nf3 )", "move Nf3"}, {"b8c6", "0 0 0 0 book ( Bb5 )", "move Bb5"}};
    for (const auto& step : book) {
        engine->send(step.reply);
        EXPECT_EQ(engine->readLine(), step.thinking);
        EXPECT_EQ(engine->readLine(), step.move);
    }
    // Out of the book: the thinking lines of a search (ply 1 first), then a move.
    engine->send("a7a6");
    expectSearchUntil("move ", " 1 ");
}

TEST_F(BookGame, AUciGamePlaysFromTheBookSilentlyThenSearches) {
    startUci();
    const struct {
        const char* moves;
        const char* answer;
    } book[] = {
        {"", "bestmove e2e4"},
        {" moves e2e4 e7e5", "bestmove g1f3"},
        {" moves e2e4 e7e5 g1f3 b8c6", "bestmove f1b5"},
    };
    for (const auto& step : book) {
        engine->send(std::string("position startpos") + step.moves);
        engine->send("go depth 3");
        EXPECT_EQ(engine->readLine(), step.answer) << "played at once, without info lines";
    }
    engine->send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6");
    engine->send("go depth 3");
    expectSearchUntil("bestmove ", "info ");
}

TEST_F(BookGame, OwnBookOffSearchesFromTheFirstMove) {
    startUci();
    engine->send("setoption name OwnBook value false");
    engine->send("position startpos");
    engine->send("go depth 2");
    expectSearchUntil("bestmove ", "info ");
}

}  // namespace
