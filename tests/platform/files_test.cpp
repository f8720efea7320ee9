#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A fresh folder under /tmp, removed with its contents at the end.
struct Folder {
    std::string path;
    Folder() {
        char pattern[] = "/tmp/zarn-files-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return path + "/" + name; }
    void write(const std::string& name, const std::string& text) const { std::ofstream(file(name)) << text; }
    int count() const {
        int n = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path)) ++n;
        return n;
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An alarm turns an open that waits (for a pipe's writer) into a failed
// run instead of a suite that never ends.
struct HangGuard {
    HangGuard() { alarm(60); }
    ~HangGuard() { alarm(0); }
};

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
        FileOpen result = FileOpen::Failed;
        const int fd = openRegularFile(c.path.c_str(), c.access, &result);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(fd >= 0, c.expected == FileOpen::Opened);
        if (fd < 0) continue;
        // Once kept, the descriptor reads as usual: blocking, from the start.
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
        char bytes[8] = {};
        EXPECT_EQ(read(fd, bytes, sizeof bytes), 5);
        close(fd);
    }
    FileOpen result = FileOpen::Opened;
    EXPECT_EQ(openRegularStream(folder.file("pipe").c_str(), "r", &result), nullptr);
    EXPECT_STREQ(fileOpenReason(result), "not a regular file");
    std::FILE* stream = openRegularStream(folder.file("book").c_str(), "r", &result);
    ASSERT_NE(stream, nullptr);
    char line[16] = {};
    EXPECT_STREQ(std::fgets(line, sizeof line, stream), "bytes");
    std::fclose(stream);
}

TEST(OpenRegularFile, AFileThatMayNotBeWrittenIsDenied) {
    // Permission bits do not bind root; the case needs an ordinary user.
    if (geteuid() == 0) GTEST_SKIP() << "run as root";
    Folder folder;
    folder.write("book", "bytes");
    ASSERT_EQ(chmod(folder.file("book").c_str(), 0444), 0);
    FileOpen result = FileOpen::Opened;
    EXPECT_LT(openRegularFile(folder.file("book").c_str(), O_RDWR, &result), 0);
    EXPECT_EQ(result, FileOpen::Denied);
}

TEST(ReplacingFile, TwoWritersOfOneNameBothSucceedAndTheOldFileStaysUntilCommit) {
    Folder folder;
    const std::string target = folder.file("KQKR.w.ztb");
    folder.write("KQKR.w.ztb", "old");
    const mode_t mask = umask(022);
    ReplacingFile first, second;
    ASSERT_TRUE(first.open(target));
    ASSERT_TRUE(second.open(target));
    std::fputs("first", first.file());
    std::fputs("second", second.file());
    EXPECT_EQ(readAll(target), "old");
    EXPECT_EQ(folder.count(), 3);  // the old file and two temporaries of their own
    EXPECT_TRUE(first.commit());
    EXPECT_EQ(readAll(target), "first");
    EXPECT_TRUE(second.commit());
    EXPECT_EQ(readAll(target), "second");
    EXPECT_EQ(folder.count(), 1);

    // Made as any file of the user: 0666 less the umask.
    struct stat info;
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    umask(mask);

    // Abandoned, or gone out of scope unfinished: the old file is as it was.
    {
        ReplacingFile dropped;
        ASSERT_TRUE(dropped.open(target));
        std::fputs("half", dropped.file());
        ReplacingFile abandoned;
        ASSERT_TRUE(abandoned.open(target));
        abandoned.abandon();
        EXPECT_FALSE(abandoned.commit());
    }
    EXPECT_EQ(readAll(target), "second");
    EXPECT_EQ(folder.count(), 1);

    // A folder that is not there: no temporary, so no file.
    ReplacingFile nowhere;
    EXPECT_FALSE(nowhere.open(folder.file("missing/book")));
}

}  // namespace
