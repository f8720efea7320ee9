// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A fresh folder under /tmp, removed with its contents at the end.
struct Folder {
    // Absolute path of the folder; mkdtemp rewrites the six X's of the pattern in place and makes
    // the folder, so each instance gets its own.
    std::string path;
    Folder() {
        char pattern[] = "/tmp/zarn-files-XXXXXX";
        path = mkdtemp(pattern);
    }
    // remove_all takes files, pipes, links and subfolders alike, so a test can leave any of them
    // behind.
    ~Folder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    // Counts the entries directly in the folder, not below it; the tests use it to see whether
    // temporaries were left over.
    int count() const {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path)) ++n;
        return n;
    }
};

// Reads the whole file as bytes; a missing file gives an empty string, since the stream fails and
// yields nothing.
std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An alarm turns an open that waits (for a pipe's writer) into a failed
// run instead of a suite that never ends.
struct HangGuard {
    // If an open blocks, SIGALRM's default action ends the process after 60 seconds; the
    // destructor cancels the alarm once the cases are done.
    HangGuard() { alarm(60); }
    ~HangGuard() { alarm(0); }
};

// Regular files and links to them open; pipes, folders, devices and links to pipes are refused by
// kind, and a path through a file is Missing.
TEST(OpenRegularFile, OpensRegularFilesOnlyAndNeverWaits) {
    Folder folder;
    folder.write("book", "bytes");
    ASSERT_EQ(mkfifo(folder.file("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0755), 0);
    ASSERT_EQ(symlink(folder.file("book").c_str(), folder.file("link").c_str()), 0);
    ASSERT_EQ(symlink(folder.file("pipe").c_str(), folder.file("pipe-link").c_str()), 0);
    const struct {
        std::string path;
        int access;
        FileOpen expected;
    } cases[] = {
        {folder.file("book"), O_RDONLY, FileOpen::Opened},
        {folder.file("book"), O_RDWR, FileOpen::Opened},
        {folder.file("link"), O_RDONLY, FileOpen::Opened},
        {folder.file("pipe"), O_RDONLY, FileOpen::NotRegular},
        {folder.file("pipe"), O_RDWR, FileOpen::NotRegular},
        {folder.file("pipe-link"), O_RDONLY, FileOpen::NotRegular},
        {folder.file("folder"), O_RDONLY, FileOpen::NotRegular},
        {folder.file("folder"), O_RDWR, FileOpen::NotRegular},
        {"/dev/zero", O_RDONLY, FileOpen::NotRegular},
        {"/dev/null", O_RDWR, FileOpen::NotRegular},
        {folder.file("missing"), O_RDONLY, FileOpen::Missing},
        {folder.file("book") + "/below", O_RDONLY, FileOpen::Missing},
    };
    HangGuard guard;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Preset to Failed so the check below proves the call wrote the outcome.
        FileOpen result = FileOpen::Failed;
        const int fd = openRegularFile(c.path.c_str(), c.access, &result);
        EXPECT_EQ(result, c.expected);
        // A descriptor is returned exactly when the outcome is Opened, and every refusal returns a
        // negative value.
        EXPECT_EQ(fd >= 0, c.expected == FileOpen::Opened);
        if (fd < 0) continue;
        // Once kept, the descriptor reads as usual: blocking, from the start.
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        char bytes[8] = {};
        // "bytes" is five bytes, so five are read from offset 0 for both access modes; the
        // eight-byte buffer leaves room to notice any more.
        EXPECT_EQ(read(fd, bytes, sizeof bytes), 5);
        close(fd);
    }
    // Preset to Opened, so the pipe case must overwrite it with NotRegular for the reason text to
    // match.
    FileOpen result = FileOpen::Opened;
    EXPECT_EQ(openRegularStream(folder.file("pipe").c_str(), "r", &result), nullptr);
    EXPECT_STREQ(fileOpenReason(result), "not a regular file");
    std::FILE* stream = openRegularStream(folder.file("book").c_str(), "r", &result);
    ASSERT_NE(stream, nullptr);
    char line[16] = {};
    // fgets stops at the end of the file, which has no newline, so the line is exactly "bytes".
    EXPECT_STREQ(std::fgets(line, sizeof line, stream), "bytes");
    std::fclose(stream);
}

TEST(OpenRegularFile, AFileThatMayNotBeWrittenIsDenied) {
    // Permission bits do not bind root; the case needs an ordinary user.
    if (geteuid() == 0) GTEST_SKIP() << "run as root";
    Folder folder;
    folder.write("book", "bytes");
    // Clears every write bit, so opening for reading and writing fails for a user who is not root.
    ASSERT_EQ(chmod(folder.file("book").c_str(), 0444), 0);
    FileOpen result = FileOpen::Opened;
    EXPECT_LT(openRegularFile(folder.file("book").c_str(), O_RDWR, &result), 0);
    // Denied, not Missing or NotRegular: the file exists and is regular, only the permission
    // refuses it.
    EXPECT_EQ(result, FileOpen::Denied);
}

TEST(ReplacingFile, TwoWritersOfOneNameBothSucceedAndTheOldFileStaysUntilCommit) {
    Folder folder;
    const std::string target = folder.file("KQKR.w.ztb");
    folder.write("KQKR.w.ztb", "old");
    // A fixed umask of 022 makes the mode checked below predictable; the old mask is restored
    // afterwards.
    const mode_t mask = umask(022);
    ReplacingFile first, second;
    ASSERT_TRUE(first.open(target));
    // Two writers of one name both open, each with a temporary of its own, while the target keeps
    // its old bytes.
    ASSERT_TRUE(second.open(target));
    std::fputs("first", first.file());
    std::fputs("second", second.file());
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(folder.count(), 3);  // the old file and two temporaries of their own
    // Each commit puts that writer's bytes at the target, so the later commit wins: "first" then
    // "second".
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(readAll(target), "first");
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(readAll(target), "second");
    // After both commits only the target is left, so a commit leaves no temporary behind.
    EXPECT_EQ(folder.count(), 1);

    // Made as any file of the user: 0666 less the umask.
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    // 0666 with the 022 mask removed gives 0644.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    umask(mask);

    // Abandoned, or gone out of scope unfinished: the old file is as it was.
    {
        // Never committed nor abandoned; it goes out of scope at the closing brace with "half"
        // unwritten to the target.
        ReplacingFile dropped;
        ASSERT_TRUE(dropped.open(target));
        std::fputs("half", dropped.file());
        ReplacingFile abandoned;
        ASSERT_TRUE(abandoned.open(target));
        abandoned.abandon();
        // A commit after abandon returns false.
        EXPECT_FALSE(abandoned.commit());
    }
    EXPECT_EQ(readAll(target), "second");
    // Neither the dropped nor the abandoned temporary remains, and the target is unchanged.
    EXPECT_EQ(folder.count(), 1);

    // A folder that is not there: no temporary, so no file.
    ReplacingFile nowhere;
    // Without the folder no temporary can be made, so open fails.
    EXPECT_FALSE(nowhere.open(folder.file("missing/book")));
}

}  // namespace

namespace {

// ------------------------------------------------------------ file clashes

TEST(FileClash, AnOutputMayBeNoInputAndNoOtherOutput) {
    Folder folder;
    folder.write("games.pgn", "games");
    folder.write("other.pgn", "other");
    ASSERT_EQ(link(folder.file("games.pgn").c_str(), folder.file("hard").c_str()), 0);
    ASSERT_EQ(symlink(folder.file("games.pgn").c_str(), folder.file("soft").c_str()), 0);
    // The third field marks an output; identities come from the paths, so a missing file's
    // identity matches no existing file.
    auto input = [&](const std::string& name) { return ProgramFile{name, identityOfPath(folder.file(name)), false}; };
    auto output = [&](const std::string& name) { return ProgramFile{name, identityOfPath(folder.file(name)), true}; };
    const ProgramFile device{"/dev/null", identityOfPath("/dev/null"), true};
    const struct {
        const char* what;
        std::vector<ProgramFile> files;
        std::string clash;
    } cases[] = {
        {"apart", {input("games.pgn"), output("other.pgn"), output("missing")}, ""},
        {"the input itself", {input("games.pgn"), output("games.pgn")}, "games.pgn and games.pgn are the same file"},
        {"a hard link", {input("games.pgn"), output("hard")}, "games.pgn and hard are the same file"},
        {"a symbolic link", {input("games.pgn"), output("other.pgn"), output("soft")},
         "games.pgn and soft are the same file"},
        {"two outputs", {input("other.pgn"), output("soft"), output("hard")}, "soft and hard are the same file"},
        {"two inputs may be one", {input("games.pgn"), input("hard"), output("other.pgn")}, ""},
        {"missing outputs are no file yet", {input("games.pgn"), output("new"), output("new")}, ""},
        {"devices never clash", {input("games.pgn"), device, device}, ""},
    };
    // An empty string means no clash; otherwise the text names the two clashing files in the order
    // they were given.
    for (const auto& c : cases) EXPECT_EQ(fileClash(c.files), c.clash) << c.what;
    const int fd = open(folder.file("hard").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // An identity taken from an open descriptor of the hard link matches the identity of the
    // symbolic link's path, so an input known only by descriptor is still checked.
    EXPECT_EQ(fileClash({{"games", identityOfDescriptor(fd), false}, output("soft")}),
              "games and soft are the same file");
    close(fd);
}

// ------------------------------------------------------------ temporaries

TEST(Temporaries, StaleOnesOfTheGivenNamesAloneAreRemoved) {
    Folder folder;
    // Removed only where the name is a stem, a given suffix, a dot and exactly six letters or
    // digits; five or seven characters, a '-', another suffix or an empty stem keep the file.
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"KQK.b.ztb.9YKcFl", true},   {"KRPKR.w.ztb.a0B1c2", true}, {"KQK.b.ztb", false},
        {"KQK.b.ztb.9YKcF", false},   {"KQK.b.ztb.9YKcFl7", false}, {"KQK.b.ztb.9YK-Fl", false},
        {"ZarnBook.bin.9YKcFl", false}, {"notes.txt", false},         {".w.ztb.abcdef", false},
    };
    for (const auto& c : cases) folder.write(c.name, "partial");
    // A temporary its writer still holds stays.
    ReplacingFile live;
    // This writer's temporary is in the folder during the sweep; it is not counted, and the later
    // commit shows it survived.
    ASSERT_TRUE(live.open(folder.file("KRK.w.ztb")));
    int removed = 0;
    for (const auto& c : cases) removed += c.removed;
    // Returns the count removed, here two.
    EXPECT_EQ(removeStaleTemporaries(folder.path, {".w.ztb", ".b.ztb"}), removed);
    for (const auto& c : cases) EXPECT_EQ(!std::filesystem::exists(folder.file(c.name)), c.removed) << c.name;
    std::fputs("table", live.file());
    EXPECT_TRUE(live.commit());
    EXPECT_EQ(readAll(folder.file("KRK.w.ztb")), "table");
}

// A program ended by SIGINT or SIGTERM while writing leaves no temporary,
// and still ends by that signal.
TEST(Temporaries, ASignalRemovesTheOpenOnesAndEndsTheProgram) {
    // Each signal runs in its own child with a fresh folder, so the count at the end is that
    // child's alone.
    for (const int signalNumber : {SIGINT, SIGTERM}) {
        Folder folder;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Installed before the opens, so both temporaries are known when the signal arrives.
            removeTemporariesOnSignal();
            ReplacingFile first, second;
            // Exit code 3 marks a failed open and 4 a signal that did not end the child, so either
            // shows up in the WIFSIGNALED failure message.
            if (!first.open(folder.file("KQK.w.ztb")) || !second.open(folder.file("KQK.b.ztb"))) _exit(3);
            raise(signalNumber);
            _exit(4);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signalNumber);
        // No entries: both temporaries were removed and no target was created.
        EXPECT_EQ(folder.count(), 0) << "signal " << signalNumber;
    }
}

TEST(MakeFolders, MakesTheMissingFoldersOnTheWayAndRefusesAFileInTheWay) {
    Folder folder;
    folder.write("file", "x");
    ASSERT_EQ(mkdir(folder.file("there").c_str(), 0755), 0);
    const struct {
        std::string path;
        bool made;
        std::string errorNames;  // the entry the error text must name
    } cases[] = {
        {folder.file("a/b/c"), true, ""},
        {folder.file("there"), true, ""},
        {folder.file("there/"), true, ""},
        {folder.file("file"), false, folder.file("file")},
        {folder.file("file/under"), false, folder.file("file/under")},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        std::string error;
        // On failure the error text must name the entry that stood in the way.
        EXPECT_EQ(makeFolders(c.path, &error), c.made) << c.path;
        // An existing folder, with or without a trailing slash, counts as made.
        if (c.made) EXPECT_TRUE(std::filesystem::is_directory(c.path)) << c.path;
        else EXPECT_NE(error.find(c.errorNames), std::string::npos) << c.path << ": " << error;
    }
    // The refused file keeps its content: a file in the way is never replaced by a folder.
    EXPECT_EQ(readAll(folder.file("file")), "x");
}

}  // namespace
