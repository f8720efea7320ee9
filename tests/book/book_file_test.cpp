// SPDX-License-Identifier: GPL-3.0-or-later
// The book file comes from outside: damaged and hostile files are read
// without a read outside the file, give no move where a bucket cannot be
// read, and are written only inside the entry just read. Two processes
// updating the same entry lose no update.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>

#include "book/book.h"
#include "book/book_file.h"
#include "common/settings.h"
#include "tests/book/book_fixture.h"
#include "tests/platform/captured_output.h"

namespace {

using namespace bookfixture;

// A good book of the moves from the initial position and one reply.
Bytes goodBook() {
    return sectionOf({{.line = "e4", .frequency = 40, .winLoss = 3},
                      {.line = "d4", .frequency = 30, .winLoss = -2, .skipCount = 2},
                      {.line = "e4 e5", .frequency = 20}});
}

std::uint32_t slotOf(const std::string& line) { return 4 * std::uint32_t(bookSlot(keyAfter(line))); }

void setU32(Bytes& file, std::size_t at, std::uint32_t value) {
    if (file.size() < at + 4) file.resize(at + 4, 0);
    putU32(file.data() + at, value);
}

struct HostileCase {
    const char* name;
    Bytes file;
};

std::vector<HostileCase> hostileFiles() {
    std::vector<HostileCase> cases;
    const Bytes good = goodBook();
    const std::uint32_t e4 = slotOf("e4"), d4 = slotOf("d4");
    cases.push_back({"an empty file", {}});
    cases.push_back({"shorter than its index", Bytes(good.begin(), good.begin() + 70000)});
    cases.push_back({"the index and nothing else", Bytes(good.begin(), good.begin() + BookIndexBytes)});
    cases.push_back({"cut in the middle of a bucket", Bytes(good.begin(), good.end() - 9)});
    cases.push_back({"all slots zero", Bytes(BookIndexBytes + 64, 0)});
    {
        Bytes f = good;
        setU32(f, e4, 0x7FFFFFF0u);
        setU32(f, d4, 0xFFFFFFF0u);
        cases.push_back({"offsets past the end", f});
    }
    {
        Bytes f = good;
        setU32(f, getU32(f.data() + e4), 0xFFFFFFFFu);
        setU32(f, getU32(f.data() + d4), 5000);
        cases.push_back({"counts larger than the file", f});
    }
    {
        Bytes f = good;
        setU32(f, d4, std::uint32_t(f.size() - 2));
        cases.push_back({"a count cut by the end of the file", f});
    }
    {
        // Section 0's last bucket claims a count whose end overflows 32 bits.
        Bytes f = good;
        std::uint32_t last = 0;
        for (int i = 0; i < BookIndexSlots; ++i)
            if (getU32(f.data() + 4 * i) != NoBucket) last = std::max(last, getU32(f.data() + 4 * i));
        setU32(f, last, 0x10000000u);
        cases.push_back({"a section end beyond 4 GB", f});
    }
    {
        // A second section whose index is cut short and whose offsets leave the file.
        Bytes f = good;
        Bytes second = sectionOf({{.line = "e4", .frequency = 9}, {.line = "c4", .frequency = 9}});
        setU32(second, slotOf("c4"), 0xFFFFFF00u);
        f.insert(f.end(), second.begin(), second.end());
        cases.push_back({"a second section with offsets past the end", f});
        f.resize(good.size() + BookIndexBytes + 8);
        cases.push_back({"a second section cut short", f});
    }
    {
        Bytes f = good;
        for (std::size_t i = BookIndexBytes; i < f.size(); ++i) f[i] = 0xFF;
        cases.push_back({"buckets of 0xFF", f});
    }
    return cases;
}

class BookFileTest : public ::testing::Test {
protected:
    void SetUp() override { savedFlags = settings.optionFlags; }
    void TearDown() override {
        bookClose();
        settings.optionFlags = savedFlags;
    }
    Folder folder;
    std::uint32_t savedFlags = 0;
};

// The size never changes, and a changed byte lies inside an entry of the
// good book that the damaged file still holds at the same place.
void expectWritesOnlyInsideEntries(const Bytes& before, const Bytes& after) {
    ASSERT_EQ(before.size(), after.size());
    const Bytes good = goodBook();
    std::vector<long> entries;
    for (const char* line : {"e4", "d4", "e4 e5"}) {
        const long at = offsetOf(good, line);
        if (std::size_t(at) + 16 <= before.size() && getU32(before.data() + at) == getU32(good.data() + at))
            entries.push_back(at);
    }
    // The twin of e4 in a second section, where the file holds it whole.
    const std::size_t slot = good.size() + slotOf("e4");
    if (before.size() >= slot + 4 && getU32(before.data() + slot) != NoBucket) {
        const std::size_t bucket = good.size() + getU32(before.data() + slot);
        if (bucket + 20 <= before.size()) entries.push_back(long(bucket + 4));
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        bool inside = false;
        for (long at : entries) inside = inside || (long(i) >= at + 4 && long(i) < at + 16);
        EXPECT_TRUE(inside) << "a write at " << i;
    }
}

TEST_F(BookFileTest, HostileFilesAreReadSafely) {
    settings.optionFlags = FlagXboard;
    for (const HostileCase& c : hostileFiles()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.file(std::string("book") + std::to_string(std::hash<std::string>{}(c.name)));
        writeBytes(path, c.file);
        bookClose();
        bookOpenPath(path.c_str());
        ASSERT_TRUE(bookIsOpen());
        auto pos = std::make_unique<Position>();
        CapturedOutput output;
        for (const char* line : {"", "e4"}) {
            playLine(*pos, line);
            for (int section = 0; section < 2; ++section) {
                bookChooseMove(*pos, section, BookMode::List, {});
                bookChooseMove(*pos, section, BookMode::Play, {});
            }
        }
        // A lost game whose book line follows the good book's moves.
        playLine(*pos, "e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5");
        bookLearn(*pos, 4, -500, {false, true});
        bookClose();
        expectWritesOnlyInsideEntries(c.file, readBytes(path));
    }
}

TEST_F(BookFileTest, ABucketThatRunsPastTheEndIsAbsent) {
    Bytes file = goodBook();
    const long at = offsetOf(file, "e4");
    ASSERT_GT(at, 0);
    const BookEntry expected = entryAt(file, at);
    BookFile book;
    writeBytes(folder.file("good"), file);
    ASSERT_TRUE(bookFileOpen(book, folder.file("good").c_str()));
    BookHit hit;
    ASSERT_TRUE(bookFileProbe(book, 0, keyAfter("e4"), &hit));
    EXPECT_EQ(hit.offset, std::uint32_t(at));
    EXPECT_EQ(hit.entry.frequency, expected.frequency);
    EXPECT_FALSE(bookFileProbe(book, 0, keyAfter("c4"), &hit));
    EXPECT_FALSE(bookSectionPresent(book, 1));

    // The same bucket claiming one entry more than the file holds.
    const std::uint32_t bucket = getU32(file.data() + slotOf("e4"));
    const std::uint32_t count = getU32(file.data() + bucket);
    putU32(file.data() + bucket, count + std::uint32_t((file.size() - bucket) / 16));
    writeBytes(folder.file("long"), file);
    ASSERT_TRUE(bookFileOpen(book, folder.file("long").c_str()));
    EXPECT_FALSE(bookFileProbe(book, 0, keyAfter("e4"), &hit));
    bookFileClose(book);
}

TEST_F(BookFileTest, AnEntryIsWrittenOnlyWhereItWasRead) {
    const Bytes file = goodBook();
    writeBytes(folder.file("book"), file);
    BookFile book;
    ASSERT_TRUE(bookFileOpen(book, folder.file("book").c_str()));
    const long at = offsetOf(file, "e4");
    const std::uint32_t high = bookKeyHigh(keyAfter("e4"));
    auto raise = [](BookEntry& e) { e.learnFreq++; };
    EXPECT_FALSE(bookFileUpdateEntry(book, std::uint32_t(at) + 1, high, raise)) << "another key there";
    EXPECT_FALSE(bookFileUpdateEntry(book, std::uint32_t(file.size() - 8), high, raise)) << "past the end";
    EXPECT_EQ(readBytes(folder.file("book")), file);
    EXPECT_TRUE(bookFileUpdateEntry(book, std::uint32_t(at), high, raise));
    Bytes expected = file;
    expected[at + 6] = 1;
    EXPECT_EQ(readBytes(folder.file("book")), expected);
    EXPECT_FALSE(bookFileLowerSkipCount(book, std::uint32_t(at))) << "a skip count of 0 stays";
    bookFileClose(book);
}

TEST_F(BookFileTest, TwoProcessesLoseNoUpdate) {
    const Bytes file = goodBook();
    writeBytes(folder.file("book"), file);
    const long at = offsetOf(file, "e4");
    const std::uint32_t high = bookKeyHigh(keyAfter("e4"));
    constexpr int Updates = 3000;
    BookFile book;
    ASSERT_TRUE(bookFileOpen(book, folder.file("book").c_str()));
    auto run = [&] {
        for (int i = 0; i < Updates; ++i) bookFileUpdateEntry(book, std::uint32_t(at), high, [](BookEntry& e) { e.learnFreq++; });
    };
    // The child shares the open file but holds its own record locks.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        run();
        _exit(0);
    }
    run();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    bookFileClose(book);
    EXPECT_EQ(entryAt(readBytes(folder.file("book")), at).learnFreq, 2 * Updates);
}

}  // namespace
