// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up, command line, the wait for a protocol, the memory report, the
// configuration file and the input reader, seen from outside the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/engine_process.h"
#include "tests/e2e/memory_report.h"

namespace {

using Lines = std::vector<std::string>;

const Lines bannerOf31 = {"Zarn 3.1"};

// Every run starts in a scratch directory, so that no zarn.cfg of the
// developer's is read.
class ShellTest : public ::testing::Test {
protected:
    EngineLaunch launch(const std::string& program = ZARN_ENGINE) {
        EngineLaunch l;
        l.program = program;
        l.workDir = dir.path();
        l.environment = {"XDG_CONFIG_HOME=" + dir.file("config"), "XDG_DATA_HOME=" + dir.file("data")};
        return l;
    }
    // Reads the three banner lines and checks the name and the empty line.
    static void expectBanner(EngineProcess& engine, const std::string& name) {
        EXPECT_EQ(engine.readLine(), name);
        auto notice = engine.readLine();
        ASSERT_TRUE(notice);
        EXPECT_NE(notice->find("Zarn developers"), std::string::npos) << *notice;
        EXPECT_EQ(engine.readLine(), "");
    }
    // Starts the program in the scratch directory and reads its banner.
    std::unique_ptr<EngineProcess> start(const std::string& program = ZARN_ENGINE,
                                         const std::string& name = "Zarn 3.1") {
        auto engine = std::make_unique<EngineProcess>(launch(program));
        expectBanner(*engine, name);
        return engine;
    }
    // "quit" ends the program with code 0.
    static void expectQuitEnds(EngineProcess& engine) {
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(), 0);
    }
    // The report, then the notes on the files in use in the protocol's form
    // (UCI while the status says so): no book, and `configuration` or none.
    static Lines memoryReport(int ttKb, int pawnKb, const std::string& status, int threads,
                              const std::string& configuration = "") {
        const bool uci = status == "Not set yet by UCI";
        const std::string note = uci ? "info string " : "# ";
        Lines lines =
            memoryReportLines(uci ? ReportProtocol::Uci : ReportProtocol::Xboard, ttKb, pawnKb, 0, status, threads);
        lines.push_back(note + "configuration: " +
                        (configuration.empty() ? "no zarn.cfg found, defaults in use" : configuration));
        lines.push_back(note + "opening book: no ZarnBook.bin found");
        return lines;
    }
    // Leaves out the UCI handler's answer to "uci" (identification, option
    // lines, "uciok"), which the protocol tests compare.
    static Lines withoutUciAnswer(Lines lines) {
        auto id = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("id name", 0) == 0; });
        auto ok = std::find(id, lines.end(), "uciok");
        if (ok != lines.end()) lines.erase(id, ok + 1);
        return lines;
    }
    static Lines readLines(EngineProcess& engine, std::size_t count) {
        Lines lines;
        while (lines.size() < count) {
            auto line = engine.readLine();
            if (!line) break;
            lines.push_back(*line);
        }
        return lines;
    }

    ScratchDir dir;
};

const std::string notFirst = "Enter the protocol first (xboard or uci)";

TEST_F(ShellTest, BannerNamesTheEdition) {
    struct Case {
        const char* program;
        const char* name;
    };
    const Case cases[] = {{ZARN_ENGINE, "Zarn 3.1"}, {ZARN_ENGINE_30, "Zarn 3"}};
    for (const Case& c : cases) {
        EngineProcess engine(launch(c.program));
        expectBanner(engine, c.name);
        expectQuitEnds(engine);
    }
}

TEST_F(ShellTest, InvocationNameWithADigitInFifthPlaceExtendsTheName) {
    std::string link = dir.file("zarn7");
    ASSERT_EQ(symlink(ZARN_ENGINE, link.c_str()), 0);
    std::string plain = dir.file("zarn0");
    ASSERT_EQ(symlink(ZARN_ENGINE, plain.c_str()), 0);
    struct Case {
        std::string program;
        std::string argv0;
        const char* name;
    };
    const Case cases[] = {
        {link, link, "Zarn 3.1.7"},     // started by its full path, as a front end does
        {link, "zarn7", "Zarn 3.1.7"},  // started from the search path
        {plain, plain, "Zarn 3.1"},
        {ZARN_ENGINE_30, "zarn5", "Zarn 3.5"},
    };
    for (const Case& c : cases) {
        EngineLaunch l = launch(c.program);
        l.argv0 = c.argv0;
        EngineProcess engine(l);
        EXPECT_EQ(engine.readLine(), c.name) << c.argv0;
        expectQuitEnds(engine);
    }
}

TEST_F(ShellTest, CommandLineOptions) {
    struct Case {
        Lines arguments;
        const char* answer;           // the line after the banner; null when commands are read
        int status = 0;               // the exit status after an answer
        const char* argv0 = nullptr;  // the invocation name; the program's path when null
    };
    // Any other option names the one that lists them, by the name the
    // program was called with.
    const std::string program = ZARN_ENGINE;
    const std::string invalid =
        "Invalid option! (" + program.substr(program.rfind('/') + 1) + " --help lists the options)";
    const std::string invalidInstalled = "Invalid option! (zarn --help lists the options)";
    const Case cases[] = {
        {{"/CB"}, "Please specify path to the PGN file", 1},
        {{"/XBOARD"}, invalid.c_str()},
        {{"-xboard"}, invalid.c_str()},
        {{"/cb", "games.pgn"}, invalid.c_str()},
        {{"-h"}, invalid.c_str()},
        {{"-h"}, invalidInstalled.c_str(), 0, "/usr/games/zarn"},
        {{"help"}, invalidInstalled.c_str(), 0, "zarn"},
        {{"/xboard"}, nullptr},
        {{"/xboard", "ignored"}, nullptr},
    };
    for (const Case& c : cases) {
        EngineLaunch l = launch();
        l.arguments = c.arguments;
        if (c.argv0) l.argv0 = c.argv0;
        EngineProcess engine(l);
        expectBanner(engine, "Zarn 3.1");
        if (c.answer) {
            // Ends without reading its input, which stays open.
            EXPECT_EQ(engine.readAll(), Lines{c.answer}) << c.arguments[0];
            EXPECT_EQ(engine.waitExit(), c.status) << c.arguments[0];
        } else {
            engine.send("new");
            EXPECT_EQ(engine.readLine(), notFirst);
            engine.send("quit");
            EXPECT_EQ(engine.waitExit(), 0);
        }
    }
}

TEST_F(ShellTest, BeforeAProtocolOnlyDiagnosticsAndQuitWork) {
    auto engine = start();
    for (const char* command : {"new", "go", "isready", "e2e4", "quitx", "xboardx", "\tboard2"}) {
        engine->send(command);
        EXPECT_EQ(engine->readLine(), notFirst) << command;
    }
    engine->send("");
    engine->send("   ");
    EXPECT_TRUE(engine->staysQuiet());
    engine->send("qUiT");  // input stays open: the command itself ends the program
    EXPECT_EQ(engine->readAll(), Lines{});
    EXPECT_EQ(engine->waitExit(), 0);
}

TEST_F(ShellTest, BoardInitialisesAndPrintsTheStartPosition) {
    auto engine = start();
    engine->send("BOARD");
    const Lines startPosition = {"r n b q k b n r", "p p p p p p p p", ". . . . . . . .", ". . . . . . . .",
                                 ". . . . . . . .", ". . . . . . . .", "P P P P P P P P", "R N B Q K B N R"};
    EXPECT_EQ(readLines(*engine, 8), startPosition);
    // Initialised, in xboard mode: commands now go to the xboard handler.
    engine->send("new");
    engine->send("egtb");
    EXPECT_EQ(engine->readLine(), "EGTB not found");
    expectQuitEnds(*engine);
}

TEST_F(ShellTest, DiagnosticsWithoutTablebasesOrWords) {
    auto engine = start();
    engine->send("egtb");
    EXPECT_EQ(engine->readLine(), "EGTB not found");
    engine->send("chk");
    engine->send("chk x");
    engine->send("egtb");
    EXPECT_EQ(engine->readLine(), "EGTB not found");  // "chk" printed nothing
    expectQuitEnds(*engine);
}

TEST_F(ShellTest, XboardAnnouncesWaitThenReportsMemory) {
    auto engine = start();
    engine->send("xboard");
    Lines expected = {"feature done=0"};
    for (const std::string& line : memoryReport(65600, 1280, "Not found", 1)) expected.push_back(line);
    EXPECT_EQ(readLines(*engine, expected.size()), expected);
    expectQuitEnds(*engine);
}

TEST_F(ShellTest, EachUciReinitialisesAndReportsAgain) {
    auto engine = start(ZARN_ENGINE_30, "Zarn 3");
    const Lines report = memoryReport(65600, 1280, "Not set yet by UCI", 1);
    for (int round = 0; round < 2; ++round) {
        engine->send("uci");
        EXPECT_EQ(readLines(*engine, report.size()), report) << "round " << round;
        engine->readUntil("uciok");
    }
    engine->send("xboard");  // back to xboard: the status reads "Not found" again
    EXPECT_EQ(engine->readLine(), "feature done=0");
    const Lines xboardReport = memoryReport(65600, 1280, "Not found", 1);
    EXPECT_EQ(readLines(*engine, xboardReport.size()), xboardReport);
    engine->send("QUIT");
    EXPECT_EQ(engine->waitExit(), 0);
}

TEST_F(ShellTest, ConfigurationFileSizesTheTables) {
    dir.write("zarn.cfg", "TT_SIZE = 1\r\nMAX_THREADS 3\nEGTB_CACHE_SIZE 64\nPONDER=1\n");
    auto engine = start();
    engine->send("uci");
    // 8 MB table: (524286 + 4 + 4096) x 16 bytes; three pawn tables of 1280 KB.
    const Lines report = memoryReport(8256, 3840, "Not set yet by UCI", 3, dir.file("zarn.cfg"));
    EXPECT_EQ(readLines(*engine, report.size()), report);
    expectQuitEnds(*engine);
}

TEST_F(ShellTest, NotEnoughMemoryEndsWithCodeOne) {
    EngineLaunch l = launch();
    l.addressSpaceLimit = 48L << 20;  // far less than the 64 MB transposition table
    EngineProcess engine(l);
    expectBanner(engine, "Zarn 3.1");
    engine.send("board");  // a diagnostic command reports the failure and goes on waiting
    EXPECT_EQ(engine.readLine(), "ERROR (not enough memory): initApp");
    engine.send("new");
    EXPECT_EQ(engine.readLine(), notFirst);
    engine.send("xboard");
    EXPECT_EQ(engine.readAll(), (Lines{"feature done=0", "ERROR (not enough memory): initApp"}));
    EXPECT_EQ(engine.waitExit(), 1);
}

TEST_F(ShellTest, EndOfInputEndsTheProgram) {
    {
        EngineProcess engine(launch());
        expectBanner(engine, "Zarn 3.1");
        engine.closeInput();  // before any protocol
        EXPECT_EQ(engine.readAll(), Lines{});
        EXPECT_EQ(engine.waitExit(), 0);
    }
    {
        EngineProcess engine(launch());
        expectBanner(engine, "Zarn 3.1");
        // Commands still pending when the input ends are carried out first.
        engine.sendRaw("uci\negtb\nunfinished");
        engine.closeInput();
        Lines expected = memoryReport(65600, 1280, "Not set yet by UCI", 1);
        expected.push_back("EGTB not found");
        EXPECT_EQ(withoutUciAnswer(engine.readAll()), expected);
        EXPECT_EQ(engine.waitExit(), 0);
    }
}

TEST_F(ShellTest, InputRedirectedFromAFileRunsEveryLine) {
    struct Case {
        const char* what;
        std::string text;
        Lines output;
    };
    // More than one 4096-byte buffer of commands: every line is carried out.
    std::string many;
    Lines manyAnswers;
    for (int i = 0; i < 900; ++i) {
        many += "egtb\r\n";
        manyAnswers.push_back("EGTB not found");
    }
    const Case cases[] = {
        {"empty file", "", {}},
        {"no protocol", "new\n", {notFirst}},
        {"last line without line end", "egtb\nnew", {"EGTB not found"}},
        {"long file", many, manyAnswers},
        {"protocol then end", "uci\n", memoryReport(65600, 1280, "Not set yet by UCI", 1)},
        {"quit stops", "egtb\nquit\negtb\n", {"EGTB not found"}},
    };
    for (const Case& c : cases) {
        dir.write("commands.txt", c.text);
        EngineLaunch l = launch();
        l.stdinFile = dir.file("commands.txt");
        EngineProcess engine(l);
        expectBanner(engine, "Zarn 3.1");
        EXPECT_EQ(withoutUciAnswer(engine.readAll()), c.output) << c.what;
        EXPECT_EQ(engine.waitExit(), 0) << c.what;
    }
}

TEST_F(ShellTest, NoStandardInputAtAllEndsAtOnce) {
    EngineLaunch l = launch();
    l.stdinFile = "/dev/null";
    EngineProcess engine(l);
    expectBanner(engine, "Zarn 3.1");
    EXPECT_EQ(engine.readAll(), Lines{});
    EXPECT_EQ(engine.waitExit(), 0);
}

TEST_F(ShellTest, TerminalInputIsReadLineByLineUntilItCloses) {
    int probe = posix_openpt(O_RDWR | O_NOCTTY);
    if (probe < 0) GTEST_SKIP() << "no pseudo-terminals here";
    close(probe);
    EngineLaunch l = launch();
    l.terminal = true;
    EngineProcess engine(l);
    expectBanner(engine, "Zarn 3.1");
    engine.sendRaw("new\r");  // the terminal turns the typed return into a line feed
    EXPECT_EQ(engine.readLine(), notFirst);
    engine.sendRaw("egtb\n");
    EXPECT_EQ(engine.readLine(), "EGTB not found");
    engine.closeInput();  // the terminal hangs up: the end of the input
    EXPECT_EQ(engine.readAll(), Lines{});
    EXPECT_EQ(engine.waitExit(), 0);
}

TEST_F(ShellTest, LongLinesAndBinaryBytesDoNoHarm) {
    auto engine = start();
    engine->sendRaw(std::string(100000, 'a') + "\n");                  // dropped: it can never fit
    engine->sendRaw(std::string("\x01\xfe\xff\x1b[2J\0x\r\r\n", 12));  // an unknown command, an empty line
    engine->sendRaw(std::string(3000, '\0') + "\n");                   // empty as text: ignored
    engine->send(std::string(4000, ' ') + "egtb");                     // fits: leading blanks are skipped
    EXPECT_EQ(readLines(*engine, 3),
              (Lines{"Error (line too long, more than 4094 characters): aaaaaaaaaaaaaaaaaaaaaaa...", notFirst,
                     "EGTB not found"}));
    expectQuitEnds(*engine);
}

TEST_F(ShellTest, LineEndingInQuitKeepsTheReaderGoing) {
    auto engine = start();
    engine->send("new computer xquit");
    EXPECT_EQ(engine->readLine(), notFirst);
    engine->send("egtb");
    EXPECT_EQ(engine->readLine(), "EGTB not found");
    engine->send("uci");
    engine->readUntil("uciok");
    engine->send("setoption name UCI_Opponent value GM 2800 computer quit");
    engine->send("  quit  ");
    EXPECT_EQ(engine->readAll(), Lines{});
    EXPECT_EQ(engine->waitExit(), 0);
}

}  // namespace
