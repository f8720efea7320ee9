// SPDX-License-Identifier: GPL-3.0-or-later
// zarn-book end to end: info, moves and convert on a Polyglot book made by
// Polyglot and on a book the engine built, the way back and forth between
// the formats, and the refusals; no book it reads is ever changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/book/polyglot_fixture.h"
#include "tests/e2e/book_fixture.h"
#include "tests/e2e/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

// Result of one run of the book tool: the exit status and every line it printed, in the order it
// printed them.
struct ToolRun {
    int status;
    Lines lines;  // standard output and error together
};

// Starts ZARN_BOOK_TOOL in `dir` and reads its output to the end before waiting for it to exit.
// Each line may take up to 20 s. Reading first means a tool that prints a lot cannot stall on a
// full pipe while the test waits for its exit.
ToolRun runTool(const ScratchDir& dir, Lines arguments) {
    EngineLaunch launch;
    launch.program = ZARN_BOOK_TOOL;
    launch.workDir = dir.path();
    launch.arguments = std::move(arguments);
    EngineProcess tool(launch);
    ToolRun run;
    run.lines = tool.readAll(20000);
    run.status = tool.waitExit(20000);
    return run;
}

// Whole file as raw bytes. A file that cannot be opened gives an empty string. The tests compare
// this before and after the tool runs to show that it left the book unchanged.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
// The position after 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6, where White can castle short.
constexpr const char* CastlingFen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

// Reads a book made by Polyglot itself. The position may be given as moves in SAN or coordinate
// form, or as a FEN split into its six words.
TEST(BookTool, PolyglotBookInfoAndMoves) {
    ScratchDir dir;
    // The test is skipped, not failed, when no polyglot program is found.
    if (polyglotfixture::polyglotProgram().empty()) GTEST_SKIP() << "polyglot is not installed";
    ASSERT_TRUE(polyglotfixture::makeSmallBook(dir.path()));
    const std::string before = bytesOf(dir.file("book.bin"));
    // Each share is the weight over the sum of the position's weights, for example e4 4 and d4 1
    // give 80.0% and 20.0%, and Nf6 2 with d5 1 gives 66.7%.
    const struct {
        Lines arguments;
        Lines lines;
    } cases[] = {
        {{"info", "book.bin"},
         {"file: book.bin", "format: Polyglot", "entries: 16", "positions: 14", "entries of weight 0: 0",
          "verdict: sound"}},
        {{"moves", "book.bin"},
         {std::string("Polyglot book, ") + StartFen, "e4            4   80.0%", "d4            1   20.0%"}},
        {{"moves", "book.bin", "e4"},
         {"Polyglot book, rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", "c5            2  100.0%"}},
        {{"moves", "book.bin", "e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "g8f6"},
         {std::string("Polyglot book, ") + CastlingFen, "O-O           2  100.0%"}},
        {{"moves", "book.bin", "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR", "b", "KQkq", "-", "0", "1"},
         {"Polyglot book, rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - 0 1", "Nf6           2   66.7%",
          "d5            1   33.3%"}},
        // White lost the one game of this line: Polyglot keeps no move of it.
        {{"moves", "book.bin", "e4", "c5", "Nf3", "d6"},
         {"Polyglot book, rnbqkbnr/pp2pppp/3p4/2p5/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 0 3", "no book moves"}},
    };
    // Every case here is expected to succeed with status 0, and the command name is attached to
    // any failure so the case can be found.
    for (const auto& c : cases) {
        const ToolRun run = runTool(dir, c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments[0];
        EXPECT_EQ(run.lines, c.lines) << c.arguments[0];
    }
    EXPECT_EQ(bytesOf(dir.file("book.bin")), before);
}

// Polyglot to Zarn keeps the shares as far as the engine's weighing does
// (360 for the heaviest, 1/4 of it for d4) and every line, castling
// included; back to Polyglot the weights are the engine's, and the lines
// behind the moves Polyglot left out (1... e5) are lost, as the engine's
// own book holds positions, not moves.
TEST(BookTool, ConvertsBothWays) {
    ScratchDir dir;
    if (polyglotfixture::polyglotProgram().empty()) GTEST_SKIP() << "polyglot is not installed";
    ASSERT_TRUE(polyglotfixture::makeSmallBook(dir.path()));
    // Converting a Polyglot book to Zarn is expected to report its moves and positions on a single
    // line.
    EXPECT_EQ(runTool(dir, {"convert", "book.bin", "zarn.bin"}).lines,
              Lines{"zarn.bin: 16 moves of 26 positions written as a Zarn book"});
    // After conversion the weights are the engine's own: 360 against 89 gives 360 / 449 = 80.2%
    // for e4.
    const Lines startMoves = {std::string("Zarn book, ") + StartFen, "e4          360   80.2%",
                              "d4           89   19.8%"};
    EXPECT_EQ(runTool(dir, {"moves", "zarn.bin"}).lines, startMoves);
    EXPECT_EQ(runTool(dir, {"moves", "zarn.bin", "e4", "e5", "Nf3", "Nc6", "Bc4", "Nf6"}).lines,
              (Lines{std::string("Zarn book, ") + CastlingFen, "O-O         360  100.0%"}));
    // The converted book is expected to pass the same soundness check as one the engine built.
    EXPECT_EQ(runTool(dir, {"info", "zarn.bin"}).lines,
              (Lines{"file: zarn.bin", "format: Zarn", "sections: 1", "entries: 16", "positions: 16",
                     "verdict: sound"}));

    // Converting back goes from Zarn to Polyglot, because convert always writes OUT in the other
    // format.
    const ToolRun back = runTool(dir, {"convert", "zarn.bin", "again.bin"});
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.lines, Lines{"again.bin: 7 moves of 8 positions written as a Polyglot book"});
    // Only the header line changes, so the weights 360 and 89 and their shares survive the round
    // trip.
    Lines againMoves = startMoves;
    againMoves[0] = std::string("Polyglot book, ") + StartFen;
    EXPECT_EQ(runTool(dir, {"moves", "again.bin"}).lines, againMoves);
}

// Reads the book that "/CB" writes from fiveGames() and expects a single line, so 1. e4 has e5 as
// its only reply at 100%.
TEST(BookTool, AZarnBookBuiltByTheEngine) {
    ScratchDir dir;
    ASSERT_FALSE(buildBookIn(dir, fiveGames()).empty());
    const std::string before = bytesOf(dir.file("ZarnBook.bin"));
    const ToolRun info = runTool(dir, {"info", "ZarnBook.bin"});
    EXPECT_EQ(info.status, 0);
    EXPECT_EQ(info.lines, (Lines{"file: ZarnBook.bin", "format: Zarn", "sections: 1", "entries: 6", "positions: 6",
                                 "verdict: sound"}));
    const ToolRun moves = runTool(dir, {"moves", "ZarnBook.bin", "e4"});
    EXPECT_EQ(moves.lines, (Lines{"Zarn book, rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
                                  "e5          360  100.0%"}));
    EXPECT_EQ(bytesOf(dir.file("ZarnBook.bin")), before);
}

// Every refusal prints its reason. Bad input gives status 1, and a malformed command line gives
// status 2 along with the usage text.
TEST(BookTool, RefusalsNameTheirReason) {
    ScratchDir dir;
    ASSERT_FALSE(buildBookIn(dir, fiveGames()).empty());
    // 17 bytes is not a whole number of 16-byte Polyglot entries, and the file is not a Zarn book
    // either.
    dir.write("odd.bin", std::string(17, 'x'));
    // A directory where a book file is expected, used to test the "not a regular file" verdict.
    ASSERT_EQ(mkdir(dir.file("folder").c_str(), 0700), 0);
    const struct {
        Lines arguments;
        int status;
        Lines lines;
    } cases[] = {
        {{"info", "odd.bin"}, 1,
         {"file: odd.bin", "format: unknown",
          "verdict: neither a Zarn book nor a whole number of Polyglot entries"}},
        {{"info", "folder"}, 1, {"file: folder", "format: unknown", "verdict: not a regular file"}},
        {{"moves", "missing.bin"}, 1, {"zarn-book: missing.bin: no such file"}},
        {{"moves", "ZarnBook.bin", "e5"}, 1, {"zarn-book: not a legal move here: e5"}},
        {{"convert", "ZarnBook.bin", "ZarnBook.bin"}, 1, {"zarn-book: ZarnBook.bin and ZarnBook.bin are the same file"}},
        {{"convert", "ZarnBook.bin"}, 2,
         {"zarn-book: unknown command or wrong number of files: convert", "usage: zarn-book info FILE",
          "       zarn-book moves FILE [FEN | MOVE ...]", "       zarn-book convert IN OUT",
          "       zarn-book --help | --version",
          "FILE is a Zarn or a Polyglot book; convert writes OUT in the other format"}},
    };
    // The snapshot is taken after the setup, so the check below covers only the refused commands,
    // including a convert whose input and output are the same file.
    const std::string before = bytesOf(dir.file("ZarnBook.bin"));
    for (const auto& c : cases) {
        const ToolRun run = runTool(dir, c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments[0] << " " << c.arguments[1];
        EXPECT_EQ(run.lines, c.lines) << c.arguments[0] << " " << c.arguments[1];
    }
    EXPECT_EQ(bytesOf(dir.file("ZarnBook.bin")), before);
    // Only the fixed start of the version line is checked.
    const ToolRun version = runTool(dir, {"--version"});
    EXPECT_EQ(version.status, 0);
    ASSERT_FALSE(version.lines.empty());
    EXPECT_EQ(version.lines[0].rfind("zarn-book (release ", 0), 0u);
}

}  // namespace
