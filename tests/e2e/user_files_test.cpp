// SPDX-License-Identifier: GPL-3.0-or-later
// The files a user points the programs at, seen from outside: a name that
// leads to a pipe, a device or a folder is refused with a line naming it and
// the program goes on (or ends with a failure); a book the engine may not
// write is played from without learning; "/CB" without games keeps the old
// book; generators sharing a folder do not collide. Every wait has a time
// limit, so a program that hangs fails its test instead of the suite.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/licence.h"
#include "tests/e2e/book_fixture.h"
#include "tests/e2e/engine_process.h"

namespace {

using Lines = std::vector<std::string>;

constexpr int Wait = 20000;  // ms; generous, the machine may be busy

EngineLaunch launchIn(const ScratchDir& dir, const char* program, Lines arguments = {}) {
    EngineLaunch launch;
    launch.program = program;
    launch.workDir = dir.path();
    launch.arguments = std::move(arguments);
    return launch;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool contains(const Lines& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ------------------------------------------------------ pipes and devices

// A table named by its folder is refused by name; zarn.cfg and the book are
// looked up, and a place where the name is a pipe holds no file: it is
// passed over without a word and without waiting.
TEST(UserFiles, ANamedPipeInPlaceOfAFileIsRefusedOrPassedOverAndTheEngineAnswers) {
    const struct {
        const char* name;
        std::string pipe;  // inside the working directory
        std::function<Lines(const ScratchDir&)> commands;
        std::function<std::string(const ScratchDir&)> said;
    } cases[] = {
        {"zarn.cfg", "zarn.cfg", [](const ScratchDir&) { return Lines{}; },
         [](const ScratchDir&) { return std::string("info string opening book: no ZarnBook.bin found"); }},
        {"the book", "ZarnBook.bin", [](const ScratchDir&) { return Lines{}; },
         [](const ScratchDir&) { return std::string("info string opening book: no ZarnBook.bin found"); }},
        {"a table", "tb/KQK.w.ztb",
         [](const ScratchDir& dir) { return Lines{"setoption name NalimovPath value " + dir.file("tb")}; },
         [](const ScratchDir& dir) {
             return "tablebase file refused: " + dir.file("tb/KQK.w.ztb") + " (not a regular file)";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::filesystem::create_directory(dir.file("tb"));
        ASSERT_EQ(mkfifo(dir.file(c.pipe).c_str(), 0644), 0);
        EngineLaunch launch = launchIn(dir, ZARN_ENGINE);
        // No user's or installed book may answer for the one passed over.
        launch.environment = {"HOME=" + dir.path(), "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
        EngineProcess engine(launch);
        engine.send("uci");
        for (const std::string& command : c.commands(dir)) engine.send(command);
        engine.send("isready");
        const Lines lines = engine.readUntil("readyok", Wait);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "readyok");
        EXPECT_TRUE(contains(lines, c.said(dir)));
        for (const std::string& line : lines) EXPECT_EQ(line.find("refused: " + dir.file("zarn.cfg")), std::string::npos);
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(Wait), 0);
    }
}

// "/CB" on a name that holds no games: the old book stays, a line says
// why, and the exit status is a failure.
TEST(UserFiles, BuildingFromNothingKeepsTheOldBook) {
    const struct {
        const char* name;
        std::string pgn;
        std::function<void(const ScratchDir&)> make;
        std::string said;
    } cases[] = {
        {"an empty file", "games.pgn", [](const ScratchDir& dir) { dir.write("games.pgn", ""); },
         "No games found in 'games.pgn': ZarnBook.bin is left as it was"},
        {"a folder", "games", [](const ScratchDir& dir) { std::filesystem::create_directory(dir.file("games")); },
         "Cannot open PGN file 'games' (not a regular file)"},
        {"a named pipe", "pipe.pgn", [](const ScratchDir& dir) { mkfifo(dir.file("pipe.pgn").c_str(), 0644); },
         "Cannot open PGN file 'pipe.pgn' (not a regular file)"},
        {"a device without end", "/dev/zero", [](const ScratchDir&) {},
         "Cannot open PGN file '/dev/zero' (not a regular file)"},
        {"the book itself", "ZarnBook.bin", [](const ScratchDir&) {},
         "Cannot build ZarnBook.bin from 'ZarnBook.bin': ZarnBook.bin and ZarnBook.bin are the same file"},
        {"a link to the book", "games.pgn",
         [](const ScratchDir& dir) { link(dir.file("ZarnBook.bin").c_str(), dir.file("games.pgn").c_str()); },
         "Cannot build ZarnBook.bin from 'games.pgn': games.pgn and ZarnBook.bin are the same file"},
        {"no file named", "", [](const ScratchDir&) {}, "Please specify path to the PGN file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("ZarnBook.bin", "the user's book");
        c.make(dir);
        EngineProcess engine(launchIn(dir, ZARN_ENGINE, c.pgn.empty() ? Lines{"/CB"} : Lines{"/CB", c.pgn}));
        const Lines lines = engine.readAll(Wait);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.said);
        EXPECT_EQ(engine.waitExit(Wait), 1);
        EXPECT_EQ(readText(dir.file("ZarnBook.bin")), "the user's book");
    }
}

// ---------------------------------------------------------- read-only book

// A book the engine may read but not write: another user's file of mode
// 0644. Root may write any file, so as root the engine runs as "nobody".
TEST(UserFiles, ABookTheEngineMayNotWriteIsPlayedWithoutLearning) {
    ScratchDir dir;
    buildBookIn(dir, fiveGames());
    const std::string book = readText(dir.file("ZarnBook.bin"));
    ASSERT_GT(book.size(), 0x20000u);

    EngineLaunch launch = launchIn(dir, ZARN_ENGINE);
    if (geteuid() == 0) {
        if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(chmod(dir.file("ZarnBook.bin").c_str(), 0644), 0);
        launch.program = "/usr/bin/setpriv";
        launch.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", ZARN_ENGINE};
    } else {
        ASSERT_EQ(chmod(dir.file("ZarnBook.bin").c_str(), 0444), 0);
    }
    const std::string note = "book opened read-only, learning is off: " + dir.file("ZarnBook.bin");

    // UCI, where learning is off until the front end switches it on: the
    // note comes then, and once a run, not again at a restart of the protocol.
    EngineProcess uci(launch);
    uci.send("uci");
    Lines lines = uci.readUntil("uciok", Wait);
    EXPECT_FALSE(contains(lines, "info string " + note));
    uci.send("setoption name EnableBookLearning value true");
    uci.send("isready");
    EXPECT_EQ(uci.readUntil("readyok", Wait), (Lines{"info string " + note, "readyok"}));
    uci.send("position startpos");
    uci.send("go depth 3");
    EXPECT_EQ(uci.readLine(Wait), "bestmove e2e4");
    uci.send("uci");
    lines = uci.readUntil("uciok", Wait);
    EXPECT_FALSE(contains(lines, "info string " + note));
    uci.send("quit");
    EXPECT_EQ(uci.waitExit(Wait), 0);

    // xboard: the note at the start only when zarn.cfg switches learning on.
    for (const bool learning : {false, true}) {
        if (learning) dir.write("zarn.cfg", "LEARN 1\n");
        EngineProcess xboard(launch);
        xboard.send("xboard");
        xboard.send("bk");
        lines = xboard.readUntil(" e4\t[360, 5, 5, 0/0]", Wait);
        EXPECT_EQ(contains(lines, "# " + note), learning) << "learning " << learning;
        EXPECT_EQ(lines.back(), " e4\t[360, 5, 5, 0/0]");
        xboard.send("quit");
        EXPECT_EQ(xboard.waitExit(Wait), 0);
    }
    EXPECT_EQ(readText(dir.file("ZarnBook.bin")), book);
}

// ------------------------------------------------------------- zarn-tbgen

int runGenerator(const ScratchDir& dir, Lines arguments, Lines* lines = nullptr) {
    EngineProcess generator(launchIn(dir, ZARN_TBGEN, std::move(arguments)));
    const Lines read = generator.readAll(120000);
    if (lines) *lines = read;
    return generator.waitExit(120000);
}

// Generators started together on the same plan write the same table files
// at nearly the same moment, again and again: with a temporary name shared
// between them one would find its temporary taken over by another.
TEST(UserFiles, GeneratorsWritingOneFolderAtOnceAllSucceed) {
    constexpr int Generators = 3;
    for (int round = 0; round < 2; ++round) {
        ScratchDir dir;
        const Lines arguments = {"--out", dir.path(), "--pieces", "3", "--threads", "1"};
        std::vector<std::unique_ptr<EngineProcess>> generators;
        for (int i = 0; i < Generators; ++i)
            generators.push_back(std::make_unique<EngineProcess>(launchIn(dir, ZARN_TBGEN, arguments)));
        for (auto& generator : generators) {
            const Lines lines = generator->readAll(120000);
            EXPECT_EQ(generator->waitExit(120000), 0) << (lines.empty() ? "" : lines.back());
        }
        // Only the tables are left, no temporary of any.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().extension(), ".ztb") << entry.path();
        EXPECT_EQ(runGenerator(dir, {"--verify", dir.path(), "--pieces", "3"}), 0);
    }
}

TEST(UserFiles, VerifyNamesTheFileThatIsDamaged) {
    for (const char* damaged : {"KQK.w.ztb", "KQK.b.ztb"}) {
        SCOPED_TRACE(damaged);
        ScratchDir dir;
        ASSERT_EQ(runGenerator(dir, {"--out", dir.path(), "KQK"}), 0);
        std::fstream file(dir.file(damaged), std::ios::in | std::ios::out | std::ios::binary);
        file.seekg(64 + 1000);  // an entry, past the 64-byte header
        const char entry = char(file.get());
        file.seekp(64 + 1000);
        file.put(char(entry ^ 0x10));
        file.close();
        Lines lines;
        EXPECT_EQ(runGenerator(dir, {"--verify", dir.path(), "KQK"}, &lines), 1);
        EXPECT_EQ(lines, Lines{"zarn-tbgen: " + dir.file(damaged) + ": damaged entries (checksum)"});
    }
}

TEST(UserFiles, GeneratorHelpIsUsageOnStandardOutput) {
    ScratchDir dir;
    // Standard error is thrown away: what is read came on standard output.
    EngineLaunch launch = launchIn(dir, "/bin/sh", {"-c", std::string("'") + ZARN_TBGEN + "' --help 2>/dev/null"});
    EngineProcess help(launch);
    const Lines lines = help.readAll(Wait);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "usage: zarn-tbgen --out DIR [--pieces N] [--threads T] [SIGNATURE ...]");
    EXPECT_EQ(lines[2], "       zarn-tbgen --help | --version");
    EXPECT_EQ(help.waitExit(Wait), 0);
}

// Every refusal of the command line names its reason before the usage;
// --version answers on standard output.
TEST(UserFiles, GeneratorSaysWhatIsWrongWithItsCommandLine) {
    ScratchDir dir;
    const struct {
        Lines arguments;
        int status;
        std::string firstLine;
    } cases[] = {
        {{"--bogus"}, 2, "zarn-tbgen: unknown option --bogus"},
        {{"--out", dir.path(), "--bogus", "KQK"}, 2, "zarn-tbgen: unknown option --bogus"},
        {{"--out"}, 2, "zarn-tbgen: --out needs a value"},
        {{"--out", dir.path(), "--pieces"}, 2, "zarn-tbgen: --pieces needs a value"},
        {{"--out", dir.path(), "--pieces", "6"}, 2, "zarn-tbgen: --pieces takes 3 to 5, not 6"},
        {{"--verify", dir.path(), "--samples", "-1"}, 2,
         "zarn-tbgen: --samples takes 0 (every entry) or more, not -1"},
        {{"--out", dir.file("a"), "--verify", dir.file("b")}, 2, "zarn-tbgen: --out and --verify exclude each other"},
        {{"KQK"}, 2, "zarn-tbgen: --out DIR or --verify DIR is needed"},
        {{"--out", dir.path(), "KQX"}, 2, "zarn-tbgen: KQX is not a material of 3 to 5 men"},
    };
    for (const auto& c : cases) {
        Lines lines;
        EXPECT_EQ(runGenerator(dir, c.arguments, &lines), c.status) << c.firstLine;
        ASSERT_GE(lines.size(), 2u) << c.firstLine;
        EXPECT_EQ(lines[0], c.firstLine);
        EXPECT_EQ(lines[1], "usage: zarn-tbgen --out DIR [--pieces N] [--threads T] [SIGNATURE ...]");
    }
    EngineLaunch launch = launchIn(dir, "/bin/sh", {"-c", std::string("'") + ZARN_TBGEN + "' --version 2>/dev/null"});
    EngineProcess version(launch);
    const Lines lines = version.readAll(Wait);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("zarn-tbgen (release ", 0), 0u) << lines[0];
    std::string notice;
    for (std::size_t i = 1; i < lines.size(); ++i) notice += lines[i] + "\n";
    EXPECT_EQ(notice, std::string(CopyrightLine) + "\n" + LicenceNotice + "\n");
    EXPECT_EQ(version.waitExit(Wait), 0);
}

// Standard output appended to a table of the folder would write progress
// lines into it: refused before anything is read or written.
TEST(UserFiles, GeneratorOutputOnATableIsRefused) {
    for (const char* mode : {"--out", "--verify"}) {
        SCOPED_TRACE(mode);
        ScratchDir dir;
        ASSERT_EQ(runGenerator(dir, {"--out", dir.path(), "KQK"}), 0);
        const std::string table = readText(dir.file("KQK.w.ztb"));
        const std::string command =
            std::string("'") + ZARN_TBGEN + "' " + mode + " . KQK >> KQK.w.ztb 2>&1; echo status $?";
        EngineProcess run(launchIn(dir, "/bin/sh", {"-c", command}));
        EXPECT_EQ(run.readAll(Wait), Lines{"status 1"});
        EXPECT_EQ(run.waitExit(Wait), 0);
        EXPECT_EQ(readText(dir.file("KQK.w.ztb")).substr(0, table.size()), table);
        EXPECT_NE(readText(dir.file("KQK.w.ztb")).find("zarn-tbgen: standard output and ./KQK.w.ztb are the same file"),
                  std::string::npos);
    }
}

// Temporaries a killed generator left behind are removed at the next start;
// names of any other pattern stay.
TEST(UserFiles, GeneratorRemovesTheTemporariesAKilledRunLeft) {
    ScratchDir dir;
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"KQK.b.ztb.9YKcFl", true}, {"KRK.w.ztb.Ab3dE9", true}, {"KQK.b.ztb.9YKc", false},
        {"notes.ztb.txt", false},   {"ZarnBook.bin.9YKcFl", false},
    };
    for (const auto& c : cases) dir.write(c.name, "half a table");
    ASSERT_EQ(runGenerator(dir, {"--out", dir.path(), "KQK"}), 0);
    for (const auto& c : cases) EXPECT_EQ(!std::filesystem::exists(dir.file(c.name)), c.removed) << c.name;
}

}  // namespace
