// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/input_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

// inputKindOf sorts a descriptor into Pipe, File or Terminal: a pipe and a stream socket both
// count as Pipe, while /dev/null and a closed descriptor count as File.
TEST(InputKind, TellsPipesSocketsFilesAndTerminalsApart) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(inputKindOf(fds[0]), InputKind::Pipe);
    close(fds[0]);
    close(fds[1]);

    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    EXPECT_EQ(inputKindOf(fds[0]), InputKind::Pipe);
    close(fds[0]);
    close(fds[1]);

    char path[] = "/tmp/zarn-kind-XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    EXPECT_EQ(inputKindOf(file), InputKind::File);
    close(file);
    unlink(path);

    int null = open("/dev/null", O_RDONLY);
    ASSERT_GE(null, 0);
    EXPECT_EQ(inputKindOf(null), InputKind::File);  // never waits for a writer
    close(null);

    EXPECT_EQ(inputKindOf(null), InputKind::File);  // closed descriptor

    int master = posix_openpt(O_RDWR | O_NOCTTY);
    // grantpt and unlockpt must succeed before the slave named by ptsname can be opened; without
    // pseudo-terminals the terminal case is skipped.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_EQ(inputKindOf(terminal), InputKind::Terminal);
    close(terminal);
    close(master);
}

TEST(WaitForInput, BlocksUntilTheWriterWritesOrCloses) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The writer sleeps 30 ms before writing, so the first wait really blocks, and another 30 ms
    // before closing, so end of input is a separate wakeup.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_EQ(write(fds[1], "go\n", 3), 3);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        close(fds[1]);
    });
    ASSERT_TRUE(waitForInput(fds[0]));
    char buffer[16];
    // readInput returns the byte count, 3 for "go\n".
    EXPECT_EQ(readInput(fds[0], buffer, sizeof buffer), 3);
    ASSERT_TRUE(waitForInput(fds[0]));  // end of input also wakes the wait
    // After the writer closes, a read returns 0 for end of input.
    EXPECT_EQ(readInput(fds[0], buffer, sizeof buffer), 0);
    writer.join();
    close(fds[0]);
}

TEST(WaitForInput, FailsOnABadDescriptor) {
    // A bad descriptor makes waitForInput return false and readInput return -1.
    EXPECT_FALSE(waitForInput(-1));
    char buffer[4];
    EXPECT_EQ(readInput(-1, buffer, sizeof buffer), -1);
}

TEST(ReadInput, ReadsNoMoreThanAsked) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], "abcdef", 6), 6);
    char buffer[8] = {};
    // Only 4 of the 6 waiting bytes are taken; the zeroed buffer terminates "abcd".
    EXPECT_EQ(readInput(fds[0], buffer, 4), 4);
    EXPECT_STREQ(buffer, "abcd");
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
