// SPDX-License-Identifier: GPL-3.0-or-later
// Tablebases end to end: the generator writes the three-man tables into a
// scratch folder, and the engine finds them through zarn.cfg or NalimovPath.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/e2e/memory_report.h"
#include "tests/e2e/protocol_engine.h"

namespace {

// The three-man tables, generated once for these tests by two threads.
const ScratchDir& threeManTables() {
    // A function-local static directory outlives every test in the program; the static bool runs
    // the generator once, however many tests call this.
    static ScratchDir dir;
    static const bool made = [] {
        EngineLaunch launch;
        launch.program = ZARN_TBGEN;
        launch.arguments = {"--out", dir.path(), "--pieces", "3", "--threads", "2"};
        EngineProcess generator(launch);
        // Reading all of the generator's output stops it from blocking on a full pipe.
        generator.readAll(60000);
        return generator.waitExit(60000) == 0;
    }();
    // Checked on each call, so every test that uses the tables reports a failed generation.
    EXPECT_TRUE(made);
    return dir;
}

std::vector<std::string> memoryReport(int cacheMb, const std::string& status) {
    // The hash size is given in KB, 64 MB being 64*1024+64 = 65600 KB, as in the memory test's
    // cases below.
    return memoryReportLines(ReportProtocol::Xboard, 65600, 1280, cacheMb, status, 1);
}

TEST(TablebaseProtocol, XboardFindsTheTablesOfTheConfiguredPath) {
    // The path is given through the configuration text, so the tables are set up before "xboard".
    ProtocolEngine engine(ZARN_ENGINE, "", "EGTB_PATH " + threeManTables().path() + "\n");
    skipBanner(engine);
    engine.send("xboard");
    EXPECT_EQ(engine.line(), "feature done=0");
    // The memory report fills nine lines and shows the 32 MB tablebase cache and the tables found.
    EXPECT_EQ(engine.lines(9), memoryReport(32, "Maximum 3 piece tablebases found"));
    engine.drain();
    struct Case {
        const char* fen;
        const char* answer;
    } cases[] = {
        {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", "Max 3 , Score 29998"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", "Max 3 , Score -30000"},
        {"8/8/8/8/8/4k3/4P3/4K3 w - - 0 1", "Max 3 , Score 0"},
        {"8/8/8/3k4/8/8/1r6/KQ6 w - - 0 1", "Position not in EGTB"},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "Position not in EGTB"},
    };
    for (const Case& c : cases) {
        engine.send(std::string("setboard ") + c.fen);
        engine.send("egtb");
        EXPECT_EQ(engine.line(), c.answer) << c.fen;
    }
}

TEST(TablebaseProtocol, UciStartsAndRestartsTheTablesWithNalimovPath) {
    ProtocolEngine engine;
    skipBanner(engine);
    engine.send("uci");
    // The options up to "uciok" are skipped without being checked.
    engine.untilPrefix("uciok");
    engine.send("egtb");
    // Before any NalimovPath is set, "egtb" finds no tables.
    EXPECT_EQ(engine.line(), "EGTB not found");
    engine.send("setoption name NalimovPath value " + threeManTables().path());
    EXPECT_EQ(engine.line(), "info string tablebases: 5 tables of up to 3 pieces found in " + threeManTables().path());
    engine.send("position fen k7/8/1K6/8/8/8/8/6Q1 w - - 0 1");
    engine.send("egtb");
    EXPECT_EQ(engine.line(), "Max 3 , Score 29998");
    // A search probes the tables at its root moves and reports the hits.
    engine.send("go depth 3");
    auto info = engine.untilPrefix("info score");
    ASSERT_TRUE(info.has_value());
    EXPECT_NE(info->find("score mate 1 "), std::string::npos) << *info;
    // A mate in one found through the tables must come with a nonzero tbhits count.
    EXPECT_EQ(info->find("tbhits 0 "), std::string::npos) << *info;
    EXPECT_TRUE(engine.untilPrefix("bestmove g1g8").has_value());
    // The rest of the search's output is read, so the next line() gets the answer to the next
    // command.
    engine.drain();
    // A folder without tables: initialised, but nothing to probe.
    engine.send("setoption name NalimovPath value /nonexistent-folder");
    EXPECT_EQ(engine.line(), "info string tablebases: no usable tables found in /nonexistent-folder");
    engine.send("egtb");
    EXPECT_EQ(engine.line(), "Position not in EGTB");
}

// xboard's "egtpath" sets the folders as NalimovPath does, and says what it found.
TEST(TablebaseProtocol, XboardEgtpathCountsTheTables) {
    ProtocolEngine engine;
    skipBanner(engine);
    engine.send("xboard");
    engine.untilPrefix("feature done=1");
    const struct {
        std::string path;
        std::string note;
    } cases[] = {
        {threeManTables().path(), "# tablebases: 5 tables of up to 3 pieces found in " + threeManTables().path()},
        {"/nonexistent-folder", "# tablebases: no usable tables found in /nonexistent-folder"},
    };
    for (const auto& c : cases) {
        // Each case answers with one comment line, a count of the tables or word that there are
        // none.
        engine.send("egtpath nalimov " + c.path);
        EXPECT_EQ(engine.line(), c.note);
    }
}

// Tables in the user's own folder (XDG_DATA_HOME/zarn/tablebases) are found
// without any path, and with one beside them.
TEST(TablebaseProtocol, TheUsersTablebaseFolderIsSearchedToo) {
    for (const bool withPath : {false, true}) {
        ProtocolEngine engine(ZARN_ENGINE, "", withPath ? "EGTB_PATH /nonexistent-folder\n" : "");
        skipBanner(engine);
        // The user's folder sits under the engine's scratch folder.
        const std::string own = engine.folder() + "/data/zarn/tablebases";
        std::filesystem::create_directories(engine.folder() + "/data/zarn");
        // A symlink to the generated tables saves copying them for each case.
        std::filesystem::create_directory_symlink(threeManTables().path(), own);
        engine.send("xboard");
        EXPECT_EQ(engine.line(), "feature done=0");
        EXPECT_EQ(engine.lines(9), memoryReport(32, "Maximum 3 piece tablebases found")) << withPath;
        engine.drain();
        engine.send("egtpath nalimov /nonexistent-folder");
        // The note names the given folder, then the user's own after a semicolon, and the tables
        // come from the own folder only.
        EXPECT_EQ(engine.line(), "# tablebases: 5 tables of up to 3 pieces found in /nonexistent-folder;" + own);
    }
}

// xboard's "memory" shares the budget between the hash table and, while
// tables are in use, their cache; "cores" sets the search threads. The
// memory report of the next "xboard" shows the tables as allocated.
TEST(TablebaseProtocol, XboardMemoryAndCoresSizeTheTables) {
    struct Case {
        bool tables;
        const char* command;
        const char* note;
        const char* tableLine;  // the memory report's line of the changed table
    };
    // The cases show a request below 8 MB raised to 8 MB of hash, the tablebase cache at 0 MB when
    // no tables are set, and the thread count held to 1..8.
    const Case cases[] = {
        {false, "memory 100", "# memory 100 MB: hash table 64 MB, tablebase cache 0 MB",
         "    Transposition Table: 65600 KB"},
        {false, "memory 16", "# memory 16 MB: hash table 16 MB, tablebase cache 0 MB",
         "    Transposition Table: 16448 KB"},
        {false, "memory 3", "# memory 3 MB: hash table 8 MB, tablebase cache 0 MB",
         "    Transposition Table: 8256 KB"},
        {true, "memory 272", "# memory 272 MB: hash table 128 MB, tablebase cache 34 MB",
         "    Endgame Tablebase  : 34 MB"},
        {true, "memory 100", "# memory 100 MB: hash table 64 MB, tablebase cache 32 MB",
         "    Endgame Tablebase  : 32 MB"},
        {false, "memory x", "# memory: no size in MB given, nothing changed", "    Transposition Table: 65600 KB"},
        {false, "cores 3", "# cores 3: 3 search threads", "Threads: 3"},
        {false, "cores 0", "# cores 0: 1 search thread", "Threads: 1"},
        {false, "cores 20", "# cores 20: 8 search threads", "Threads: 8"},
    };
    for (const Case& c : cases) {
        // A fresh engine for each case, so one command's setting does not carry into the next.
        ProtocolEngine engine(ZARN_ENGINE, "", c.tables ? "EGTB_PATH " + threeManTables().path() + "\n" : "");
        skipBanner(engine);
        engine.send("xboard");
        engine.untilPrefix("feature done=1");
        engine.send(c.command);
        EXPECT_EQ(engine.line(), c.note) << c.command;
        // A second "xboard" prints the memory report again, which must now hold the changed line.
        engine.send("xboard");
        EXPECT_TRUE(engine.until([&](const std::string& l) { return l == c.tableLine; }).has_value())
            << c.command;
    }
}

TEST(TablebaseProtocol, ARefusedFileIsNamed) {
    ScratchDir folder;
    for (const char* name : {"KRK.w.ztb", "KRK.b.ztb"}) {
        std::ifstream in(threeManTables().file(name), std::ios::binary);
        // Both KRK tables are copied byte for byte through the stream buffer.
        std::ofstream(folder.file(name), std::ios::binary) << in.rdbuf();
    }
    // A file too short to hold a header is put in place of the KQK table.
    folder.write("KQK.w.ztb", "this is no table");
    ProtocolEngine engine(ZARN_ENGINE, "", "EGTB_PATH " + folder.path() + "\n");
    skipBanner(engine);
    engine.send("xboard");
    EXPECT_EQ(engine.line(), "feature done=0");
    // The refused file is named on its own line before the memory report, which still counts the
    // KRK tables.
    EXPECT_EQ(engine.line(), "tablebase file refused: " + folder.file("KQK.w.ztb") + " (shorter than its header)");
    EXPECT_EQ(engine.lines(9), memoryReport(32, "Maximum 3 piece tablebases found"));
}

// A thread count outside 1..64 is refused as bad usage, before any table
// is made.
TEST(TablebaseGenerator, RefusesAThreadCountOutOfRange) {
    // 0 and 65 lie outside 1..64, -2 is negative, and "two" and "3x" are not whole numbers.
    for (const char* count : {"0", "65", "-2", "two", "3x"}) {
        ScratchDir dir;
        EngineLaunch launch;
        launch.program = ZARN_TBGEN;
        launch.arguments = {"--out", dir.path(), "--pieces", "3", "--threads", count};
        EngineProcess generator(launch);
        const std::vector<std::string> lines = generator.readAll(10000);
        ASSERT_GE(lines.size(), 2u) << count;
        EXPECT_EQ(lines[0], std::string("zarn-tbgen: --threads takes 1 to 64, not ") + count);
        // rfind from position 0 returns 0 only when the line starts with the usage text.
        EXPECT_EQ(lines[1].rfind("usage: zarn-tbgen --out DIR", 0), 0u) << lines[1];
        // Bad usage exits with status 2.
        EXPECT_EQ(generator.waitExit(10000), 2) << count;
        // No KQK table may have been written into the folder.
        EXPECT_FALSE(std::ifstream(dir.file("KQK.w.ztb")).good()) << count;
    }
}

}  // namespace
