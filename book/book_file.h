// SPDX-License-Identifier: GPL-3.0-or-later
// The opening book file: a file of positions, read and written in place.
//
// Layout (little-endian): section 0 at offset 0 is an index of 32768 u32
// slots, one per value of the low 15 bits of a position key, each the file
// offset of its bucket or NoBucket; a bucket is a u32 count and that many
// 16-byte entries. A second section may follow the end of the first, laid out
// alike with offsets relative to its own start.
//
// The file comes from outside: every read is checked against the file size,
// a bucket that cannot be read whole is absent, and an entry is written back
// only at an offset where it has just been read, under a record lock of its
// bytes, so that two engines sharing the file cannot mix their updates.
#pragma once

#include <cstdint>
#include <memory>

#include "board/types.h"
#include "platform/files.h"

struct BookEntry {
    std::uint32_t keyHigh;    // upper 32 bits of the position key
    std::uint16_t frequency;  // times the position arose in the source games
    std::uint16_t learnFreq;  // learning updates of this entry
    std::int16_t winLoss;     // +1 a win, -1 a loss, for the side that moved into the position
    std::int16_t bookScore;   // centipawns, valid with BookScoreValid; first move pair while building
    std::int16_t learned;     // sum of learning results, within +-32767
    std::uint8_t skipCount;   // while non-zero the move leading here is passed over
    std::uint8_t bookFlags;
};

constexpr int BookEntryBytes = 16;
constexpr int BookIndexSlots = 32768;
constexpr std::uint32_t BookIndexBytes = BookIndexSlots * 4;  // 0x20000
constexpr std::uint32_t NoBucket = 0xFFFFFFFFu;
constexpr int BookBucketLimit = 4096;  // entries of a bucket that are read
constexpr std::uint8_t BookScoreValid = 1;
constexpr std::uint8_t BookNeverPlay = 2;
constexpr int SkipCountOffset = 14;  // byte of skipCount within an entry

constexpr int bookSlot(U64 key) { return int(key & (BookIndexSlots - 1)); }
constexpr std::uint32_t bookKeyHigh(U64 key) { return std::uint32_t(key >> 32); }

void encodeBookEntry(const BookEntry& entry, std::uint8_t bytes[BookEntryBytes]);
BookEntry decodeBookEntry(const std::uint8_t bytes[BookEntryBytes]);
void putU32(std::uint8_t* bytes, std::uint32_t value);
std::uint32_t getU32(const std::uint8_t* bytes);

// One section: its index with absolute file offsets (NoBucket where a
// bucket is absent or lies outside the file) and the read buffer of a bucket.
struct BookSection {
    std::unique_ptr<std::uint32_t[]> index;
    std::unique_ptr<std::uint8_t[]> buffer;  // BookBucketLimit entries
};

struct BookFile {
    int fd = -1;
    std::uint64_t size = 0;  // bytes, when opened
    bool writable = false;   // false: opened for reading only, nothing is ever written
    BookSection sections[2];
};

// The engine's book: open from bookOpenPath until the free-all step.
extern BookFile engineBook;

enum class BookAccess { ReadWrite, ReadOnly };

// Opens `path` and reads its index (or indexes): for reading and writing
// when `access` and the file allow it, else for reading only. Only a
// regular file is opened. False, with the file left closed and the reason
// in *result (when given), when it cannot be opened or memory is short.
bool bookFileOpen(BookFile& book, const char* path, BookAccess access = BookAccess::ReadWrite,
                  FileOpen* result = nullptr);
void bookFileClose(BookFile& book);
// True when the file holds a whole index at its start and its every slot is
// empty or names a bucket whose count lies inside the file, with at least one
// bucket: what a book of this format always has, and a file of another
// format (whose first 128 KB are not such offsets) practically never.
bool bookFileIndexIsSound(const BookFile& book);
inline bool bookFileIsOpen(const BookFile& book) { return book.fd >= 0; }
inline bool bookSectionPresent(const BookFile& book, int section) {
    return bookFileIsOpen(book) && section >= 0 && section < 2 && book.sections[section].index != nullptr;
}

// The entry of the position with `key` in a section, and its file offset.
struct BookHit {
    BookEntry entry;
    std::uint32_t offset;
};
bool bookFileProbe(BookFile& book, int section, U64 key, BookHit* hit);

// Read-modify-write of one entry under a record lock of its 16 bytes: the
// entry is read again at `offset`, and when its keyHigh is `keyHigh`, `change`
// edits it and it is written back. False, and nothing written, when the
// entry cannot be locked or read or holds another position.
template <class Change>
bool bookFileUpdateEntry(BookFile& book, std::uint32_t offset, std::uint32_t keyHigh, Change change);

// The same on the skipCount byte alone: lowered by one when above 0.
bool bookFileLowerSkipCount(BookFile& book, std::uint32_t offset);

// The lock and the raw reads and writes the update above is made of; a
// book opened for reading only refuses every write and lock.
bool bookFileLock(BookFile& book, std::uint32_t offset, int length, bool lock);
bool bookFileRead(const BookFile& book, std::uint64_t offset, void* bytes, std::size_t length);
bool bookFileWrite(BookFile& book, std::uint64_t offset, const void* bytes, std::size_t length);

template <class Change>
bool bookFileUpdateEntry(BookFile& book, std::uint32_t offset, std::uint32_t keyHigh, Change change) {
    if (!bookFileLock(book, offset, BookEntryBytes, true)) return false;
    std::uint8_t bytes[BookEntryBytes];
    bool written = false;
    if (bookFileRead(book, offset, bytes, sizeof bytes)) {
        BookEntry entry = decodeBookEntry(bytes);
        if (entry.keyHigh == keyHigh) {
            change(entry);
            encodeBookEntry(entry, bytes);
            written = bookFileWrite(book, offset, bytes, sizeof bytes);
        }
    }
    bookFileLock(book, offset, BookEntryBytes, false);
    return written;
}
