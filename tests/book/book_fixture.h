// SPDX-License-Identifier: GPL-3.0-or-later
// Hand-made opening books for the book tests: positions named by the SAN
// moves that reach them from the initial position, entries with chosen
// figures, written in the file layout the engine reads; and a scratch
// folder for the files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "book/book_file.h"
#include "tests/board/fixtures.h"

namespace bookfixture {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under /tmp, removed with its contents at the end.
class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/zarn-book-XXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~Folder() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Plays SAN moves from the initial position on `pos`; fails the test on a
// move that cannot be played. With `chess960` the game is Fischer random's
// from the standard start (number 518): the same squares and moves.
inline void playLine(Position& pos, const std::string& line, bool chess960 = false) {
    if (chess960)
        ASSERT_TRUE(setChess960StartOn(pos, 518));
    else
        setInitialPositionOn(pos);
    auto list = board_test::newMoveStack();
    std::istringstream words(line);
    std::string san;
    while (words >> san) {
        Move parsed = 0;
        ASSERT_TRUE(parseSanMove(pos, san.c_str(), &parsed)) << san;
        Move found = 0;
        for (Move m : board_test::generatedMoves(pos, *list))
            if ((m & MoveIdentity) == (parsed & MoveIdentity)) found = m;
        ASSERT_NE(found, 0u) << san;
        ASSERT_TRUE(makeMove(pos, found)) << san;
    }
}

inline U64 keyAfter(const std::string& line) {
    auto pos = std::make_unique<Position>();
    playLine(*pos, line);
    return pos->key;
}

// One entry of a hand-made book: the position after `line`, with figures.
struct Row {
    std::string line;
    std::uint16_t frequency = 0;
    std::int16_t winLoss = 0;
    std::int16_t learned = 0;
    std::uint16_t learnFreq = 0;
    std::uint8_t skipCount = 0;
    std::uint8_t flags = 0;
    std::int16_t bookScore = 0;
};

inline BookEntry entryOf(const Row& row) {
    BookEntry e{};
    e.keyHigh = bookKeyHigh(keyAfter(row.line));
    e.frequency = row.frequency;
    e.winLoss = row.winLoss;
    e.learned = row.learned;
    e.learnFreq = row.learnFreq;
    e.skipCount = row.skipCount;
    e.bookFlags = row.flags;
    e.bookScore = row.bookScore;
    return e;
}

// A section: index, then one bucket per used slot in slot order. Offsets
// are relative to the section's start.
inline Bytes sectionOf(const std::vector<Row>& rows) {
    std::map<int, std::vector<BookEntry>> slots;
    for (const Row& row : rows) slots[bookSlot(keyAfter(row.line))].push_back(entryOf(row));
    Bytes bytes(BookIndexBytes, 0xFF);
    for (const auto& [slot, entries] : slots) {
        putU32(bytes.data() + 4 * slot, std::uint32_t(bytes.size()));
        std::uint8_t buffer[BookEntryBytes];
        putU32(buffer, std::uint32_t(entries.size()));
        bytes.insert(bytes.end(), buffer, buffer + 4);
        for (const BookEntry& e : entries) {
            encodeBookEntry(e, buffer);
            bytes.insert(bytes.end(), buffer, buffer + BookEntryBytes);
        }
    }
    return bytes;
}

// The file offset of the entry of the position after `line` (section 0
// written by sectionOf), or -1.
inline long offsetOf(const Bytes& file, const std::string& line, std::uint64_t sectionStart = 0) {
    const U64 key = keyAfter(line);
    const std::uint32_t slot = getU32(file.data() + sectionStart + 4 * bookSlot(key));
    if (slot == NoBucket) return -1;
    const std::uint64_t bucket = sectionStart + slot;
    const std::uint32_t count = getU32(file.data() + bucket);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t at = bucket + 4 + 16 * i;
        if (getU32(file.data() + at) == bookKeyHigh(key)) return long(at);
    }
    return -1;
}

inline BookEntry entryAt(const Bytes& file, long offset) { return decodeBookEntry(file.data() + offset); }

}  // namespace bookfixture
