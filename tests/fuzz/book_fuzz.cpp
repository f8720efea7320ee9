// SPDX-License-Identifier: GPL-3.0-or-later
// The book-file reader on damaged books. A real book of a few lines is
// built once; each input either is the whole file (a file shorter than its
// index), or resizes that book and overwrites words of it anywhere (index
// offsets, counts, entries, a second section). Choosing, listing and
// learning then run on it: every move chosen must be legal, the file must
// keep its size, and the sanitizers watch every read and write.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "board/makemove.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/book_build.h"
#include "common/settings.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Each line five times, so that its positions are candidates.
const char* const lines[] = {
    "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7",
    "1. e4 c5 2. Nf3 d6 3. d4 cxd4 4. Nxd4 Nf6 5. Nc3 a6",
    "1. d4 Nf6 2. c4 e6 3. Nc3 Bb4 4. e3 O-O 5. Bd3 d5",
};

Bytes fileBytes(int fd) {
    Bytes bytes(std::size_t(lseek(fd, 0, SEEK_END)));
    if (pread(fd, bytes.data(), bytes.size(), 0) != ssize_t(bytes.size())) bytes.clear();
    return bytes;
}

const Bytes& baseBook() {
    static const Bytes bytes = [] {
        BookBuilder builder;
        if (!builderStart(builder)) fuzz::fail("builderStart", "no memory");
        for (int i = 0; i < 5; ++i)
            for (const char* text : lines) addGameText(builder, text, i % 3 - 1);
        std::FILE* file = std::tmpfile();
        if (!file || !writeBook(builder, file)) fuzz::fail("writeBook", "base book");
        Bytes out = fileBytes(fileno(file));
        std::fclose(file);
        return out;
    }();
    return bytes;
}

Bytes damagedBook(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || (data[0] & 1)) return Bytes(data + (size ? 1 : 0), data + size);
    Bytes file = baseBook();
    std::size_t at = 1;
    if (size >= 3) {
        // Grow (a second section of copies) or cut the file.
        const int change = int(std::int16_t(data[1] | data[2] << 8));
        if (change < 0) file.resize(file.size() > std::size_t(-change) * 8 ? file.size() + change * 8 : 0);
        if (change > 0) file.insert(file.end(), file.begin(), file.begin() + std::min<std::size_t>(file.size(), change * 64));
        at = 3;
    }
    for (; at + 7 <= size && !file.empty(); at += 7) {
        const std::size_t offset = (data[at] | data[at + 1] << 8 | std::size_t(data[at + 2]) << 16) % file.size();
        for (int i = 0; i < 4 && offset + i < file.size(); ++i) file[offset + i] = data[at + 3 + i];
    }
    return file;
}

void checkChosen(Position& pos, Move move) {
    if (move == 0) return;
    fuzzCheck(makeMove(pos, move), "a book move is legal");
    unmakeMove(pos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceOutput();
    settings.optionFlags = FlagXboard | FlagPost;
    bookRandom = [] { return 16000; };
    const Bytes file = damagedBook(data, size);
    const int fd = memfd_create("ZarnBook.bin", 0);
    if (fd < 0) return 0;
    if (write(fd, file.data(), file.size()) != ssize_t(file.size())) {
        close(fd);
        return 0;
    }
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    bookClose();
    bookOpenPath(path);

    static const std::unique_ptr<Position> pos = std::make_unique<Position>();
    setInitialPositionOn(*pos);
    // Along the first line: choose and list at every ply, then learn from a lost game.
    const Move line[] = {makeMoveWord(12, 28), makeMoveWord(52, 36), makeMoveWord(6, 21), makeMoveWord(57, 42),
                         makeMoveWord(5, 33), makeMoveWord(48, 40), makeMoveWord(33, 24), makeMoveWord(62, 45),
                         makeMoveWord(11, 19), makeMoveWord(61, 52)};
    for (Move m : line) {
        for (int section = 0; section < 2; ++section) {
            checkChosen(*pos, bookChooseMove(*pos, section, BookMode::Play, {}));
            checkChosen(*pos, bookChooseMove(*pos, section, BookMode::List, {}));
        }
        Move parsed = completeMove(*pos, m);
        if (!makeMove(*pos, parsed)) break;
    }
    if (pos->historyPly == 10) bookLearn(*pos, 4, -300, {false, true});
    bookClose();

    fuzzCheck(fileBytes(fd).size() == file.size(), "the book keeps its size");
    close(fd);
    return 0;
}
