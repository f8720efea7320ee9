// SPDX-License-Identifier: GPL-3.0-or-later
// Where the engine finds its files, seen from outside: zarn.cfg and
// ZarnBook.bin in the working folder first, then in the user's folders
// (XDG, or under HOME), and the book last beside an installation (a staged
// tree PREFIX/games/zarn with PREFIX/share/games/zarn/ZarnBook.bin). The
// memory report names the files in use. Also the command-line words that
// only print ("--help", "--version").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/licence.h"
#include "tests/e2e/book_fixture.h"
#include "tests/e2e/engine_process.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// A book built once by the engine itself ("/CB").
const std::string& builtBook() {
    static ScratchDir dir;
    static const std::string path = [] {
        buildBookIn(dir, fiveGames());
        return dir.file("ZarnBook.bin");
    }();
    return path;
}

void copyInto(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(to).parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void writeInto(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr) << path;
    std::fputs(text.c_str(), file);
    std::fclose(file);
}

// A home of its own under a scratch folder: HOME points there, and the XDG
// variables are set or removed as each test says.
struct Home {
    ScratchDir root;
    std::string home() const { return root.file("home"); }
    std::string work() const { return root.file("work"); }
    Home() {
        fs::create_directories(home());
        fs::create_directories(work());
    }
};

// Sends "uci" and returns every line up to "uciok".
Lines uciAnswer(EngineProcess& engine) {
    engine.send("uci");
    return engine.readUntil("uciok", 20000);
}

bool contains(const Lines& lines, const std::string& wanted) {
    for (const std::string& line : lines)
        if (line == wanted) return true;
    return false;
}

std::string joined(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(FileLocations, TheWorkingFolderComesBeforeTheUsersConfiguration) {
    // Each place holds a zarn.cfg with its own thread count, so the memory
    // report shows which one was read as well as naming it.
    struct Case {
        const char* what;
        bool inWorkingFolder;
        bool inXdg;
        bool inHomeConfig;
        std::vector<std::string> (*environment)(const Home&);
        const char* expectedPlace;  // "work", "xdg", "home" or "" for none
    };
    auto xdgSet = [](const Home& h) -> std::vector<std::string> {
        return {"HOME=" + h.home(), "XDG_CONFIG_HOME=" + h.root.file("xdg")};
    };
    auto xdgUnset = [](const Home& h) -> std::vector<std::string> { return {"HOME=" + h.home(), "XDG_CONFIG_HOME"}; };
    auto xdgEmpty = [](const Home& h) -> std::vector<std::string> {
        return {"HOME=" + h.home(), "XDG_CONFIG_HOME="};
    };
    auto xdgRelative = [](const Home& h) -> std::vector<std::string> {
        return {"HOME=" + h.home(), "XDG_CONFIG_HOME=xdg"};
    };
    const Case cases[] = {
        {"user's folder alone", false, true, true, xdgSet, "xdg"},
        {"working folder first", true, true, true, xdgSet, "work"},
        {"XDG unset: under HOME", false, true, true, xdgUnset, "home"},
        {"XDG empty: under HOME", false, true, true, xdgEmpty, "home"},
        {"XDG relative: under HOME", false, true, true, xdgRelative, "home"},
        {"nothing anywhere", false, false, false, xdgSet, ""},
    };
    for (const Case& c : cases) {
        Home h;
        const std::string work = h.work() + "/zarn.cfg";
        const std::string xdg = h.root.file("xdg") + "/zarn/zarn.cfg";
        const std::string home = h.home() + "/.config/zarn/zarn.cfg";
        if (c.inWorkingFolder) writeInto(work, "MAX_THREADS 2\n");
        if (c.inXdg) writeInto(xdg, "MAX_THREADS 3\n");
        if (c.inHomeConfig) writeInto(home, "MAX_THREADS 4\n");
        // A relative XDG value would name this folder if it were taken.
        if (c.inXdg) writeInto(h.work() + "/xdg/zarn/zarn.cfg", "MAX_THREADS 5\n");

        EngineLaunch launch;
        launch.program = ZARN_ENGINE;
        launch.workDir = h.work();
        launch.environment = c.environment(h);
        EngineProcess engine(launch);
        const Lines lines = uciAnswer(engine);
        const std::string place = c.expectedPlace;
        const std::string path = place == "work" ? work : place == "xdg" ? xdg : place == "home" ? home : "";
        const std::string threads = place == "work" ? "2" : place == "xdg" ? "3" : place == "home" ? "4" : "1";
        EXPECT_TRUE(contains(lines, "info string Threads: " + threads)) << c.what << "\n" << joined(lines);
        const std::string note =
            path.empty() ? "info string configuration: no zarn.cfg found, defaults in use"
                         : "info string configuration: " + path;
        EXPECT_TRUE(contains(lines, note)) << c.what << "\n" << joined(lines);
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(), 0) << c.what;
    }
}

// An installation staged under a scratch tree: T/usr/games/zarn and its
// default book T/usr/share/games/zarn/ZarnBook.bin.
struct StagedInstall {
    Home h;
    std::string program() const { return h.root.file("usr/games/zarn"); }
    std::string installedBook() const { return h.root.file("usr/share/games/zarn/ZarnBook.bin"); }
    std::string userBook() const { return h.root.file("data/zarn/ZarnBook.bin"); }
    std::string workBook() const { return h.work() + "/ZarnBook.bin"; }
    StagedInstall() {
        copyInto(ZARN_ENGINE, program());
        fs::permissions(program(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
        copyInto(builtBook(), installedBook());
    }
    EngineLaunch launch() const {
        EngineLaunch l;
        l.program = program();
        l.workDir = h.work();
        l.environment = {"HOME=" + h.home(), "XDG_DATA_HOME=" + h.root.file("data"),
                         "XDG_CONFIG_HOME=" + h.root.file("config")};
        return l;
    }
};

TEST(FileLocations, TheInstalledBookIsFoundBesideTheProgramAndPlayedAtOnce) {
    StagedInstall staged;
    for (const char* protocol : {"uci", "xboard"}) {
        EngineProcess engine(staged.launch());
        engine.send(protocol);
        const std::string prefix = std::string(protocol) == "uci" ? "info string " : "# ";
        const Lines lines = engine.readUntil(prefix + "opening book: " + staged.installedBook(), 20000);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), prefix + "opening book: " + staged.installedBook()) << joined(lines);
        if (std::string(protocol) == "uci") {
            engine.readUntil("uciok", 20000);
            // Switched on again, the book names itself once more.
            engine.send("setoption name OwnBook value false");
            engine.send("setoption name OwnBook value true");
            EXPECT_EQ(engine.readLine(20000), "info string opening book: " + staged.installedBook());
            engine.send("position startpos");
            engine.send("go depth 6");
            // A book move comes at once, without any search output.
            EXPECT_EQ(engine.readLine(20000), "bestmove e2e4");
        } else {
            engine.readUntil("feature done=1", 20000);
            engine.send("new");
            engine.send("go");
            EXPECT_EQ(engine.readLine(20000), "0 0 0 0 book ( e4 )");
            EXPECT_EQ(engine.readLine(20000), "move e4");
        }
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(), 0) << protocol;
    }
}

// The book is taken from the first place that holds it as a regular file:
// a folder, a pipe or a link to nothing of that name is passed over.
TEST(FileLocations, TheWorkingFolderAndTheUsersBookComeBeforeTheInstalledOne) {
    enum class Kind { None, Book, Folder, Pipe, DeadLink };
    struct Case {
        const char* what;
        Kind user, work;
        const char* used;  // "work", "user" or "installed"
    };
    const Case cases[] = {
        {"user's book", Kind::Book, Kind::None, "user"},
        {"working folder's book", Kind::Book, Kind::Book, "work"},
        {"a folder in the data folder", Kind::Folder, Kind::None, "installed"},
        {"a pipe in the data folder", Kind::Pipe, Kind::None, "installed"},
        {"a folder in the working folder", Kind::Book, Kind::Folder, "user"},
        {"a link to nothing in the working folder", Kind::None, Kind::DeadLink, "installed"},
    };
    auto make = [](Kind kind, const std::string& path) {
        if (kind == Kind::None) return;
        fs::create_directories(fs::path(path).parent_path());
        if (kind == Kind::Book) copyInto(builtBook(), path);
        if (kind == Kind::Folder) fs::create_directories(path);
        if (kind == Kind::Pipe) {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        }
        if (kind == Kind::DeadLink) fs::create_symlink(path + ".missing", path);
    };
    for (const Case& c : cases) {
        StagedInstall staged;
        make(c.user, staged.userBook());
        make(c.work, staged.workBook());
        EngineProcess engine(staged.launch());
        const Lines lines = uciAnswer(engine);
        const std::string used = c.used;
        const std::string expected = used == "work"   ? staged.workBook()
                                     : used == "user" ? staged.userBook()
                                                      : staged.installedBook();
        EXPECT_TRUE(contains(lines, "info string opening book: " + expected)) << c.what << "\n" << joined(lines);
        engine.send("quit");
        EXPECT_EQ(engine.waitExit(), 0) << c.what;
    }
}

TEST(FileLocations, NoBookAnywhereIsSaid) {
    Home h;
    EngineLaunch launch;
    launch.program = ZARN_ENGINE;
    launch.workDir = h.work();
    launch.environment = {"HOME=" + h.home(), "XDG_DATA_HOME", "XDG_CONFIG_HOME"};
    EngineProcess engine(launch);
    const Lines lines = uciAnswer(engine);
    EXPECT_TRUE(contains(lines, "info string opening book: no ZarnBook.bin found")) << joined(lines);
    // A folder called ZarnBook.bin holds no book: it is passed over, and no
    // book is still what is said.
    const std::string folder = h.home() + "/.local/share/zarn/ZarnBook.bin";
    fs::create_directories(folder);
    EngineProcess again(launch);
    const Lines passed = uciAnswer(again);
    EXPECT_TRUE(contains(passed, "info string opening book: no ZarnBook.bin found")) << joined(passed);
}

// The one line of the file VERSION at the top of the tree.
std::string releaseInTree() {
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/../../VERSION");
    std::string line;
    std::getline(in, line);
    return line;
}

// "--help" and "--version" print on standard output alone (standard error
// is thrown away here) and end with 0 before any start-up output.
TEST(CommandLine, HelpAndVersionPrintOnStandardOutputAndEnd) {
    struct Case {
        const char* option;
        std::string firstLine;
        std::string end;  // what the output ends with
    };
    const Case cases[] = {
        {"--help", std::string("Usage: ") + fs::path(ZARN_ENGINE).filename().string() +
                       " [/xboard | /CB GAMES.pgn | --help | --version]", ""},
        {"--version", "Zarn 3.1 (release " + releaseInTree() + ")", std::string(LicenceNotice) + "\n"},
    };
    for (const Case& c : cases) {
        EngineLaunch launch;
        launch.program = "/bin/sh";
        launch.arguments = {"-c", "exec \"$0\" \"$1\" 2>/dev/null", ZARN_ENGINE, c.option};
        EngineProcess engine(launch);
        const Lines lines = engine.readAll(10000);
        EXPECT_EQ(engine.waitExit(10000), 0) << c.option;
        ASSERT_FALSE(lines.empty()) << c.option;
        EXPECT_EQ(lines.front(), c.firstLine) << c.option;
        const std::string text = joined(lines);
        EXPECT_TRUE(text.size() >= c.end.size() && text.compare(text.size() - c.end.size(), c.end.size(), c.end) == 0)
            << text;
        EXPECT_FALSE(contains(lines, "Memory Usage:")) << c.option;
    }
}

}  // namespace
