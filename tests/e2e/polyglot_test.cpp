// SPDX-License-Identifier: GPL-3.0-or-later
// Books named by the user, end to end: a Polyglot book made by Polyglot is
// played at once over both protocols and from zarn.cfg, castling included;
// a Zarn book under another name is the engine's own book; files that are
// no book are refused with a note and the engine searches instead.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/book/polyglot_fixture.h"
#include "tests/e2e/book_fixture.h"
#include "tests/e2e/protocol_engine.h"

namespace {

// The folder holding book.bin made by Polyglot, or a skip.
#define MAKE_SMALL_BOOK(dir)                                                                  \
    ScratchDir dir;                                                                           \
    if (polyglotfixture::polyglotProgram().empty()) GTEST_SKIP() << "polyglot is not installed"; \
    ASSERT_TRUE(polyglotfixture::makeSmallBook(dir.path()))

// Gets an engine to the point where it takes UCI options. The banner is skipped first so that the
// next lines read are the answers to "uci". An ASSERT inside this helper returns only from the
// helper, not from the test that calls it.
void startUci(ProtocolEngine& engine) {
    skipBanner(engine);
    engine.send("uci");
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
}

// Every position's heaviest move comes at once, without a search.
TEST(PolyglotBookPlay, UciPlaysTheHeaviestMovesAndCastlesFromTheBook) {
    // The macro declares `books` in this scope, so the folder and its book.bin last until the test
    // ends. Without Polyglot installed, the test is skipped here.
    MAKE_SMALL_BOOK(books);
    const std::string book = books.file("book.bin");
    ProtocolEngine engine;
    startUci(engine);
    // The note with "(Polyglot)" is read as the very next line, so the engine must report the book
    // as soon as the option is set.
    engine.send("setoption name BookFile value " + book);
    EXPECT_EQ(engine.line(), "info string opening book: " + book + " (Polyglot)");
    // With BestBookMove on, the heaviest entry is always played. That keeps every expected answer
    // below fixed instead of drawn by weight.
    engine.send("setoption name BestBookMove value true");
    const struct {
        const char* moves;
        const char* answer;
    } cases[] = {
        {"", "bestmove e2e4"},
        {" moves e2e4", "bestmove c7c5"},
        {" moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6", "bestmove e1g1"},
        {" moves d2d4 g8f6 c2c4 g7g6 b1c3 f8g7 e2e4 d7d6 g1f3", "bestmove e8g8"},
    };
    // Each case is a fresh position command on the same engine, so one book stays loaded across
    // all of them. The third and fourth cases expect castling in standard form (e1g1, e8g8),
    // because UCI_Chess960 is never set.
    for (const auto& c : cases) {
        engine.send(std::string("position startpos") + c.moves);
        engine.send("go depth 6");
        // The bestmove must be the first line after "go", so any "info depth" line from a search
        // would fail this comparison.
        EXPECT_EQ(engine.line(20000), c.answer) << c.moves;
    }
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST(PolyglotBookPlay, XboardTakesTheBookAsAnOptionAndNamesItsCandidates) {
    MAKE_SMALL_BOOK(books);
    const std::string book = books.file("book.bin");
    ProtocolEngine engine;
    skipBanner(engine);
    engine.send("xboard");
    engine.send("protover 2");
    ASSERT_TRUE(engine.untilPrefix("feature done=1").has_value());
    engine.send("option BookFile=" + book);
    EXPECT_EQ(engine.line(), "# opening book: " + book + " (Polyglot)");
    engine.send("option BestBookMove=1");
    engine.send("new");
    engine.send("go");
    // The xboard book line lists the candidates of the position (e4 and d4 here) before the chosen
    // move.
    EXPECT_EQ(engine.line(20000), "0 0 0 0 book ( e4 d4 )");
    EXPECT_EQ(engine.line(20000), "move e4");
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
}

TEST(PolyglotBookPlay, ConfigurationNamesTheBook) {
    MAKE_SMALL_BOOK(books);
    const std::string book = books.file("book.bin");
    // The book is named only through the BOOK_FILE line given as configuration text, with no
    // option sent later.
    ProtocolEngine engine(ZARN_ENGINE, "", "BOOK_FILE " + book + "\n");
    skipBanner(engine);
    engine.send("uci");
    // The book note has to come before "uciok", since untilPrefix reads forward and both lines
    // must be found in that order.
    ASSERT_TRUE(engine.untilPrefix("info string opening book: " + book + " (Polyglot)").has_value());
    ASSERT_TRUE(engine.untilPrefix("uciok").has_value());
    engine.send("position startpos moves e2e4");
    engine.send("go depth 6");
    EXPECT_EQ(engine.line(20000), "bestmove c7c5");
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
}

// The engine's own format under any name is its own book.
TEST(PolyglotBookPlay, AZarnBookByNameIsTheEnginesOwn) {
    ScratchDir built;
    // buildBookIn returns an empty result when building fails. The book is then renamed below so
    // that it is found only through BookFile and not under its default name.
    ASSERT_FALSE(buildBookIn(built, fiveGames()).empty());
    const std::string renamed = built.file("openings.bin");
    ASSERT_EQ(std::rename(built.file("ZarnBook.bin").c_str(), renamed.c_str()), 0);
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name BookFile value " + renamed);
    // No "(Polyglot)" suffix follows the path, which shows the file was taken in the engine's own
    // format.
    EXPECT_EQ(engine.line(), "info string opening book: " + renamed);
    engine.send("position startpos");
    engine.send("go depth 6");
    EXPECT_EQ(engine.line(20000), "bestmove e2e4");
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);
}

// Each refused file is said, and the engine searches without a book.
TEST(PolyglotBookPlay, FilesThatAreNoBookAreRefusedAndTheEngineSearches) {
    ScratchDir files;
    // The file is 17 bytes, not a whole number of 16-byte Polyglot entries, so it fails the size
    // check.
    files.write("odd.bin", std::string(17, 'x'));
    // The explicit length 32 is needed because the literal holds NUL bytes, and without it the
    // string would stop at the first one. At 32 bytes the size is a whole number of entries, so
    // the refusal has to come from the order check instead.
    files.write("unsorted.bin", std::string("\x02\0\0\0\0\0\0\0\x03\x1c\0\x01\0\0\0\0"
                                            "\x01\0\0\0\0\0\0\0\x03\x1c\0\x01\0\0\0\0",
                                            32));
    ASSERT_EQ(mkfifo(files.file("pipe.bin").c_str(), 0600), 0);
    ASSERT_EQ(mkdir(files.file("dir.bin").c_str(), 0700), 0);
    const struct {
        const char* name;
        const char* note;
    } cases[] = {
        {"odd.bin", "book refused, neither a Zarn book nor a whole number of Polyglot entries:"},
        {"unsorted.bin", "Polyglot book refused, keys out of order:"},
        {"pipe.bin", "book refused, not a regular file:"},
        {"dir.bin", "book refused, not a regular file:"},
        {"missing.bin", "book refused, no such file:"},
    };
    for (const auto& c : cases) {
        const std::string path = files.file(c.name);
        ProtocolEngine engine;
        startUci(engine);
        engine.send("setoption name BookFile value " + path);
        EXPECT_EQ(engine.line(), std::string("info string ") + c.note + " " + path) << c.name;
        EXPECT_EQ(engine.line(), "info string opening book: " + path + " cannot be read, no book in use") << c.name;
        // Clearing what was seen so far leaves only the output of this "go" for the search check
        // below.
        engine.seen.clear();
        engine.send("position startpos");
        engine.send("go depth 2");
        ASSERT_TRUE(engine.untilPrefix("bestmove", 20000).has_value()) << c.name;
        // An "info depth" line proves a search ran, meaning no book move was played.
        EXPECT_TRUE(std::any_of(engine.seen.begin(), engine.seen.end(),
                                [](const std::string& line) { return line.rfind("info depth", 0) == 0; }))
            << c.name;
        engine.send("quit");
        EXPECT_EQ(engine.exitCode(), 0) << c.name;
    }
}

}  // namespace

namespace {

// With OwnBook off a named book waits: nothing is opened until it is on,
// and xboard's features show the book and the choice in force.
TEST(PolyglotBookPlay, ANamedBookWaitsForOwnBook) {
    MAKE_SMALL_BOOK(books);
    const std::string book = books.file("book.bin");
    ProtocolEngine engine;
    startUci(engine);
    engine.send("setoption name OwnBook value false");
    engine.send("setoption name BookFile value " + book);
    // "readyok" must be the very next line. That proves no book note was printed while OwnBook was
    // off.
    engine.send("isready");
    EXPECT_EQ(engine.line(), "readyok");
    engine.send("setoption name OwnBook value true");
    EXPECT_EQ(engine.line(), "info string opening book: " + book + " (Polyglot)");
    engine.send("quit");
    EXPECT_EQ(engine.exitCode(), 0);

    ProtocolEngine configured(ZARN_ENGINE, "", "BOOK_FILE " + book + "\n");
    skipBanner(configured);
    configured.send("xboard");
    configured.send("protover 2");
    // The two lines after "feature memory=1" must be the BookFile option carrying the configured
    // path, then BestBookMove at its default of 0.
    ASSERT_TRUE(configured.untilPrefix("feature memory=1").has_value());
    EXPECT_EQ(configured.line(), "feature option=\"BookFile -file " + book + "\"");
    EXPECT_EQ(configured.line(), "feature option=\"BestBookMove -check 0\"");
    configured.send("quit");
    EXPECT_EQ(configured.exitCode(), 0);
}

}  // namespace
