// SPDX-License-Identifier: GPL-3.0-or-later
// The PGN reader of book building on arbitrary bytes: once as a whole file
// through "/CB"'s reader and writer, once as one game's move text. The book
// written must be one the engine reads back whole: every bucket inside the
// file, every entry of a position met at least once; input that holds no
// game writes no book.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/book_build.h"
#include "book/book_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string& scratchFolder() {
    static const std::string folder = [] {
        char pattern[] = "/tmp/zarn-pgn-fuzz-XXXXXX";
        if (!mkdtemp(pattern)) fuzz::fail("mkdtemp", "no scratch folder");
        return std::string(pattern);
    }();
    return folder;
}

void checkBook(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    fuzzCheck(file != nullptr, "the book is written");
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(file);
    fuzzCheck(bytes.size() >= BookIndexBytes, "the index is whole");
    for (int slot = 0; slot < BookIndexSlots; ++slot) {
        const std::uint32_t at = getU32(bytes.data() + 4 * slot);
        if (at == NoBucket) continue;
        fuzzCheck(at >= BookIndexBytes && std::size_t(at) + 4 <= bytes.size(), "a bucket inside the file");
        const std::uint32_t count = getU32(bytes.data() + at);
        fuzzCheck(count > 0 && std::size_t(at) + 4 + 16 * std::size_t(count) <= bytes.size(), "entries inside the file");
        for (std::uint32_t i = 0; i < count; ++i) {
            const BookEntry e = decodeBookEntry(bytes.data() + at + 4 + 16 * i);
            fuzzCheck(e.frequency > 0 && e.bookScore == 0 && e.learnFreq == 0, "a counted position");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::silenceOutput();
    const std::string text = fuzz::asText(data, size);

    // As a file.
    const int fd = memfd_create("games.pgn", 0);
    if (fd < 0) return 0;
    if (write(fd, text.data(), text.size()) == ssize_t(text.size())) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
        const std::string book = scratchFolder() + "/ZarnBook.bin";
        // Input without a game leaves no book behind (an old one would stay
        // as it was); anything read gives a book the engine reads whole.
        std::remove(book.c_str());
        if (buildBook(path, book.c_str()))
            checkBook(book);
        else
            fuzzCheck(access(book.c_str(), F_OK) != 0, "no book is written when no game was read");
    }
    close(fd);

    // As the move text of one game, for each result.
    BookBuilder builder;
    if (!builderStart(builder)) return 0;
    for (int result = -1; result <= 1; ++result) fuzzCheck(addGameText(builder, text.c_str(), result) == 1, "the pool holds a game");
    return 0;
}
