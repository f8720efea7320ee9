// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/input_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/settings.h"
#include "tests/platform/captured_output.h"

namespace {

using namespace std::chrono_literals;

// A reader on a pipe that the test writes to. Each fixture's reader lives on
// the heap; if its thread is still blocked at the end of a test, closing the
// write end lets it finish, and the record is left alive for it.
class PipeReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        readEnd = fds[0];
        writeEnd = fds[1];
        reader = new InputReader();
        startInputReaderOn(*reader, readEnd);
        ASSERT_EQ(reader->kind, InputKind::Pipe);
    }
    void TearDown() override {
        closeWriter();
        if (waitForEnd()) {
            close(readEnd);
            delete reader;
        }
    }

    void send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = write(writeEnd, bytes.data() + done, bytes.size() - done);
            ASSERT_GT(n, 0);
            done += std::size_t(n);
        }
    }
    void closeWriter() {
        if (writeEnd >= 0) close(writeEnd);
        writeEnd = -1;
    }
    bool waitForEnd() {
        for (int i = 0; i < 400 && !reader->ended.load(); ++i) std::this_thread::sleep_for(5ms);
        return reader->ended.load();
    }
    // The next line, waiting up to two seconds; "<none>" when none came.
    std::string nextLine() {
        for (int i = 0; i < 400; ++i) {
            if (char* line = takeLineFrom(*reader)) return line;
            std::this_thread::sleep_for(5ms);
        }
        return "<none>";
    }
    // True when no line arrives within a short while.
    bool staysQuiet() {
        std::this_thread::sleep_for(50ms);
        return takeLineFrom(*reader) == nullptr;
    }

    int readEnd = -1;
    int writeEnd = -1;
    InputReader* reader = nullptr;
};

TEST(QuitLine, OnlyTheQuitCommandAloneCounts) {
    struct Case {
        const char* text;
        bool quit;
    };
    const Case cases[] = {
        {"quit", true},     {"QUIT", true},       {"QuIt", true},      {"quit  ", true},
        {"  quit\t", true}, {"quit\r", false},    {"quitx", false},    {"qui", false},
        {"xquit", false},   {"name quit", false}, {"quit now", false}, {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isQuitLine(c.text, std::strlen(c.text)), c.quit) << '"' << c.text << '"';
}

// Line feed, carriage return and line feed, and a lone carriage return each
// end a line, also when the line feed of a pair arrives in a later read.
TEST_F(PipeReaderTest, EachLineEndConventionEndsALine) {
    send("isready\r\nab\rcd\n\r\nlone\r");
    EXPECT_EQ(nextLine(), "isready");
    EXPECT_EQ(nextLine(), "ab");
    EXPECT_EQ(nextLine(), "cd");
    EXPECT_EQ(nextLine(), "");
    EXPECT_EQ(nextLine(), "lone");
    send("\nnext\r");
    EXPECT_EQ(nextLine(), "next");
    send("\r");
    EXPECT_EQ(nextLine(), "");  // a second carriage return is a line end of its own
    EXPECT_TRUE(staysQuiet());
}

// The main loop waits for the reader between looks at the pending input: a
// line that arrives ends the wait at once, since the front end's clock runs
// from the moment it sent the line. The limit here is far beyond any delay
// the machine can cause, so only a wait that ignores the arrival fails.
TEST_F(PipeReaderTest, ArrivingInputEndsTheWaitAtOnce) {
    std::thread writer([this] {
        std::this_thread::sleep_for(20ms);
        send("usermove e2e4\n");
    });
    const auto start = std::chrono::steady_clock::now();
    char* line = nullptr;
    while (!(line = takeLineFrom(*reader)) && std::chrono::steady_clock::now() - start < 20s)
        waitForInput(*reader, 20000);
    const auto waited = std::chrono::steady_clock::now() - start;
    writer.join();
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(line, "usermove e2e4");
    EXPECT_LT(waited, 10s);
}

TEST_F(PipeReaderTest, OneWriteGivesSeveralLinesAndAPartialLineWaits) {
    send("uci\nisready\nposition star");
    EXPECT_EQ(nextLine(), "uci");
    EXPECT_EQ(nextLine(), "isready");
    EXPECT_TRUE(staysQuiet());
    send("tpos\n");
    EXPECT_EQ(nextLine(), "position startpos");
}

TEST_F(PipeReaderTest, QuitLineStopsReadingButPendingLinesAreStillTaken) {
    send("isready\nQuit \nstop\n");
    ASSERT_TRUE(waitForEnd());
    send("go\n");  // never read
    EXPECT_EQ(nextLine(), "isready");
    EXPECT_EQ(nextLine(), "Quit ");
    EXPECT_EQ(nextLine(), "stop");
    EXPECT_TRUE(staysQuiet());
}

TEST_F(PipeReaderTest, LineMerelyEndingInQuitDoesNotStopReading) {
    send("setoption name UCI_Opponent value none none computer xquit\n");
    send("quit now\n");
    EXPECT_EQ(nextLine(), "setoption name UCI_Opponent value none none computer xquit");
    EXPECT_EQ(nextLine(), "quit now");
    send("isready\n");
    EXPECT_EQ(nextLine(), "isready");
    EXPECT_FALSE(reader->ended.load());
}

TEST_F(PipeReaderTest, QuitSplitOverTwoWritesIsFound) {
    send("qu");
    std::this_thread::sleep_for(20ms);
    send("it\n");
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(nextLine(), "quit");
}

TEST_F(PipeReaderTest, EndOfInputBecomesQuitAfterTheCompleteLines) {
    send("uci\nisready\nunfinished");
    closeWriter();
    ASSERT_TRUE(waitForEnd());
    EXPECT_EQ(nextLine(), "uci");
    EXPECT_EQ(nextLine(), "isready");
    EXPECT_EQ(nextLine(), "quit");
    EXPECT_TRUE(staysQuiet());
}

TEST_F(PipeReaderTest, OverlongLineIsDroppedUpToItsLineEndAndReported) {
    CapturedOutput output;
    send("before\n" + std::string(3 * InputBufferSize, 'x') + "quit\nafter\n");
    EXPECT_EQ(nextLine(), "before");
    EXPECT_EQ(output.take(), "");
    EXPECT_EQ(nextLine(), "after");
    EXPECT_EQ(output.take(), "Error (line too long, more than 4094 characters): xxxxxxxxxxxxxxxxxxxxxxx...\n");
    EXPECT_FALSE(reader->ended.load());  // the "quit" ended a longer line

    // A line ending in a lone carriage return ends the dropping as well; the
    // UCI form of the message names the line's start.
    settings.optionFlags |= FlagUci;
    send("go " + std::string(2 * InputBufferSize, 'y') + "\r\nisready\n");
    EXPECT_EQ(nextLine(), "isready");
    settings.optionFlags &= ~FlagUci;
    EXPECT_EQ(output.take(),
              "info string input line longer than 4094 characters ignored: go yyyyyyyyyyyyyyyyyyyy...\n");
}

// The lost-line handler sees the start of every dropped line, each on a
// take of its own that returns no line, before any line that followed it:
// two long lines in a row are two reports, in order.
std::vector<std::string> lostStarts;
void recordLostLine(const char* start) { lostStarts.push_back(start); }

TEST_F(PipeReaderTest, EveryDroppedLineReachesTheHandlerBeforeTheNextLine) {
    CapturedOutput output;
    lostStarts.clear();
    reader->lostLine = recordLostLine;
    send("position " + std::string(2 * InputBufferSize, 'a') + "\nsetboard " + std::string(2 * InputBufferSize, 'b') +
         "\nafter\n");
    std::vector<std::string> taken;
    for (int i = 0; i < 400 && taken.size() < 3; ++i) {
        if (char* line = takeLineFrom(*reader))
            taken.push_back(line);
        else if (lostStarts.size() > taken.size())
            taken.push_back("<lost " + lostStarts.back() + ">");  // the take that reported returned nothing
        else
            std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(taken, (std::vector<std::string>{"<lost position aaaaaaaaaaaaaa>", "<lost setboard bbbbbbbbbbbbbb>",
                                               "after"}));
    output.take();
}

TEST_F(PipeReaderTest, LongestLineThatFitsIsKept) {
    std::string longest(InputBufferSize - 2, 'y');  // plus its line feed fills the buffer
    send(longest + "\nnext\n");
    EXPECT_EQ(nextLine(), longest);
    EXPECT_EQ(nextLine(), "next");
}

TEST_F(PipeReaderTest, FullBufferMakesTheReaderWaitWithoutLosingLines) {
    // Far more than the buffer holds, sent before anything is taken.
    std::string all;
    for (int i = 0; i < 3000; ++i) all += "line " + std::to_string(i) + "\n";
    std::thread writer([&] { send(all); });
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(nextLine(), "line " + std::to_string(i));
    writer.join();
}

TEST_F(PipeReaderTest, BinaryBytesAndNulsPassThroughWithoutHarm) {
    std::string junk("\x01\xFF\x80", 3);
    junk += std::string("a\0b", 3);
    send(junk + "\n" + std::string(5000, '\0') + "\nok\n");
    char* line = nullptr;
    for (int i = 0; i < 400 && !(line = takeLineFrom(*reader)); ++i) std::this_thread::sleep_for(5ms);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(std::string(line, 4), std::string("\x01\xFF\x80"
                                                "a",
                                                4));  // the text ends at the NUL
    EXPECT_EQ(nextLine(), "ok");
}

// A redirected file: no thread, read on demand, every line in order.
class FileReaderTest : public ::testing::Test {
protected:
    void open(const std::string& text) {
        char path[] = "/tmp/zarn-input-XXXXXX";
        fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
        lseek(fd, 0, SEEK_SET);
        unlink(path);
        reader = std::make_unique<InputReader>();
        startInputReaderOn(*reader, fd);
        ASSERT_EQ(reader->kind, InputKind::File);
    }
    void TearDown() override {
        if (fd >= 0) close(fd);
    }
    std::vector<std::string> allLines() {
        std::vector<std::string> lines;
        for (int guard = 0; guard < 100000; ++guard) {
            if (char* line = takeLineFrom(*reader))
                lines.push_back(line);
            else if (reader->ended.load())
                break;
        }
        return lines;
    }
    int fd = -1;
    std::unique_ptr<InputReader> reader;
};

TEST_F(FileReaderTest, EveryCompleteLineInOrderThenTheEnd) {
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 2000; ++i) {
        expected.push_back("cmd " + std::to_string(i));
        text += expected.back() + "\r\n";
    }
    open(text + "no line end");
    EXPECT_EQ(allLines(), expected);
    EXPECT_TRUE(reader->ended.load());
}

TEST_F(FileReaderTest, QuitDoesNotStopAFileAndOverlongLinesAreDropped) {
    open("quit\n" + std::string(10000, 'z') + "\nlast\n");
    EXPECT_EQ(allLines(), (std::vector<std::string>{"quit", "last"}));
}

TEST_F(FileReaderTest, EmptyFileEndsAtOnce) {
    open("");
    EXPECT_EQ(takeLineFrom(*reader), nullptr);
    EXPECT_TRUE(reader->ended.load());
}

}  // namespace
