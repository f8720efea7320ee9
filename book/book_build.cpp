// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/book_build.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "board/makemove.h"
#include "book/book.h"
#include "pgn/pgn.h"
#include "platform/console_out.h"
#include "platform/files.h"

namespace {

constexpr std::uint32_t BucketBytes = sizeof(PoolBucket);
constexpr std::uint32_t ChunkBytes = BucketBytes * BucketsPerChunk;

PoolBucket* bucketAt(const BookBuilder& b, std::uint32_t offset) {
    return &b.chunks[offset / ChunkBytes][offset % ChunkBytes / BucketBytes];
}

// Takes the next bucket of the pool; false when the pool is exhausted.
bool takeBucket(BookBuilder& b, std::uint32_t* offset) {
    if (b.cursor + std::uint64_t(BucketBytes) > b.poolLimit) return false;
    if (b.cursor / ChunkBytes >= b.chunks.size()) {
        PoolBucket* chunk = new (std::nothrow) PoolBucket[BucketsPerChunk]();
        if (!chunk) return false;
        b.chunks.emplace_back(chunk);
    }
    *offset = b.cursor;
    b.cursor += BucketBytes;
    return true;
}

bool tooBig() {
    out("Game file is too big to process\n");
    return false;
}

enum class GameEnd { Done, Unread, PoolFull };

// Adds the positions of the game's first LastBookMove moves (main line),
// from the position it starts from. Unread: the reader stopped within them.
GameEnd replayGame(BookBuilder& b, const PgnGame& game, int result) {
    Position& pos = *b.pos;
    if (!startPosition(game, pos)) return GameEnd::Unread;
    if (pos.chess960) return GameEnd::Done;  // the book holds standard chess only
    int moveNumber = firstMoveNumber(game);  // of the move about to be made
    for (const PgnNode& node : game.line.moves) {
        if (moveNumber > LastBookMove) return GameEnd::Done;
        if (pos.side == Black) ++moveNumber;
        makeMove(pos, node.move);  // legal: the reader played it
        if (repetitionCount(pos) > 0) return GameEnd::Done;
        if (!addBookPosition(b, result)) return GameEnd::PoolFull;
    }
    return game.stopped.empty() ? GameEnd::Done : GameEnd::Unread;
}

}  // namespace

bool builderStart(BookBuilder& b) {
    b.index.reset(new (std::nothrow) std::uint32_t[BookIndexSlots]);
    b.pos.reset(new (std::nothrow) Position());
    b.chunks.clear();
    b.cursor = 0;
    std::uint32_t first;
    if (!b.index || !b.pos || !takeBucket(b, &first)) return false;
    b.cursor = 0;  // the first chunk is there; its first bucket is still free
    for (int i = 0; i < BookIndexSlots; ++i) b.index[i] = NoBucket;
    return true;
}

int addBookPosition(BookBuilder& b, int result) {
    const Position& pos = *b.pos;
    // The side that made the move is the one not to move now.
    const int forMover = pos.side == Black ? result : -result;
    return addBookGames(b, pos.key, forMover, pos.historyPly / 2, 1);
}

int addBookGames(BookBuilder& b, U64 key, int forMover, int movePair, int games) {
    const int slot = bookSlot(key);
    const std::uint32_t high = bookKeyHigh(key);
    if (b.index[slot] == NoBucket) {
        std::uint32_t offset;
        if (!takeBucket(b, &offset)) return tooBig();
        b.index[slot] = offset;
    }
    PoolBucket* bucket = bucketAt(b, b.index[slot]);
    for (;;) {
        for (BookEntry& e : bucket->places) {
            if (e.keyHigh != high && e.keyHigh != 0) continue;
            // A free place (keyHigh 0) is taken by the position.
            if (e.keyHigh != high) {
                e.keyHigh = high;
                e.bookScore = std::int16_t(movePair);
            }
            // The frequency stops at 65535, and the results with it.
            const int counted = std::min(games, 65535 - int(e.frequency));
            e.frequency = std::uint16_t(e.frequency + counted);
            e.winLoss = std::int16_t(e.winLoss + forMover * counted);
            return 1;
        }
        if (bucket->next == 0) {
            std::uint32_t offset;
            if (!takeBucket(b, &offset)) return tooBig();
            bucket->next = offset;
        }
        bucket = bucketAt(b, bucket->next);
    }
}

int addGame(BookBuilder& b, const PgnGame& game, int result) {
    const GameEnd end = replayGame(b, game, result);
    if (end == GameEnd::PoolFull) return 0;
    if (end == GameEnd::Unread) out("Error processing game:\n%s\n", game.stopped.c_str());
    return 1;
}

int addGameText(BookBuilder& b, const char* text, int result) {
    PgnReader reader = pgnTextReader(text, std::strlen(text));
    PgnGame game;
    return readPgnGame(reader, game) ? addGame(b, game, result) : 1;
}

// ------------------------------------------------------------ writing

namespace {

// Sequential writer of the data after the index. The 4 bytes reserved for
// the count of a slot whose entries were all dropped stay unused; they are
// written only when more data follows them.
struct DataWriter {
    std::FILE* file;
    std::uint64_t offset = BookIndexBytes;  // file offset of the next byte
    std::uint64_t written = BookIndexBytes; // end of what is in the file
    bool ok = true;

    void put(const std::uint8_t* bytes, std::size_t length) {
        if (!ok) return;
        static const std::uint8_t zeros[4] = {};
        while (written < offset) {
            const std::size_t gap = std::size_t(std::min<std::uint64_t>(offset - written, sizeof zeros));
            ok = ok && std::fwrite(zeros, 1, gap, file) == gap;
            written += gap;
        }
        ok = ok && std::fwrite(bytes, 1, length, file) == length;
        offset += length;
        written = offset;
    }
};

}  // namespace

bool writeBook(const BookBuilder& b, std::FILE* file) {
    auto index = std::make_unique<std::uint8_t[]>(BookIndexBytes);
    std::memset(index.get(), 0xFF, BookIndexBytes);
    if (std::fwrite(index.get(), 1, BookIndexBytes, file) != BookIndexBytes) return false;
    DataWriter data{file};
    std::vector<BookEntry> kept;
    for (int i = 0; i < BookIndexSlots; ++i) {
        if (b.index[i] == NoBucket) continue;
        kept.clear();
        for (std::uint32_t at = b.index[i];;) {
            const PoolBucket* bucket = bucketAt(b, at);
            for (const BookEntry& e : bucket->places) {
                if (e.keyHigh == 0) break;
                if (e.frequency < 2 && e.bookScore >= LateMovePair) continue;
                kept.push_back(e);
                kept.back().bookScore = 0;
            }
            if (bucket->next == 0) break;
            at = bucket->next;
        }
        const std::uint64_t countAt = data.offset;
        if (kept.empty()) {
            data.offset += 4;
            continue;
        }
        putU32(index.get() + 4 * i, std::uint32_t(countAt));
        std::uint8_t bytes[BookEntryBytes];
        putU32(bytes, std::uint32_t(kept.size()));
        data.put(bytes, 4);
        for (const BookEntry& e : kept) {
            encodeBookEntry(e, bytes);
            data.put(bytes, BookEntryBytes);
        }
    }
    if (!data.ok || std::fseek(file, 0, SEEK_SET) != 0) return false;
    return std::fwrite(index.get(), 1, BookIndexBytes, file) == BookIndexBytes && std::fflush(file) == 0;
}

// ------------------------------------------------------------ reading PGN

namespace {

// The result of a Result tag for White: +1, -1, or 0 for anything else.
int resultOfTag(const std::string& value) {
    if (value.compare(0, 3, "1-0") == 0) return 1;
    if (value.compare(0, 3, "0-1") == 0) return -1;
    return 0;
}

// Reads every game of standard chess with a Result tag and a move text
// into the builder; a Chess960 game is passed over and not counted. Stops
// early only when the pool is exhausted. Returns the number of games read.
int readGames(PgnReader& pgn, BookBuilder& builder) {
    PgnGame game;
    int games = 0;
    while (readPgnGame(pgn, game)) {
        const std::string* result = findTag(game, "Result");
        const bool counted =
            result && !(game.line.moves.empty() && game.stopped.empty()) && !isChess960Game(game);
        if (counted) out("\rProcessing game: %d ... ", ++games);
        const bool poolLeft = !counted || addGame(builder, game, resultOfTag(*result));
        // The rest of the file, not read as games, is said on a line of its own.
        if (!game.lost.empty()) out("%s\n", game.lost.c_str());
        if (!poolLeft) break;
    }
    return games;
}

// The book is written beside its final name and renamed over it, so that an
// engine reading the old book never sees a half-written one.
bool writeBookFile(const BookBuilder& builder, const char* bookPath) {
    ReplacingFile book;
    if (!book.open(bookPath)) return false;
    out("Creating %s ... ", bookPath);
    outFlush();
    return writeBook(builder, book.file()) && book.commit();
}

}  // namespace

bool buildBook(const char* pgnPath, const char* bookPath) {
    if (!bookPath) bookPath = BookFileName;
    FileOpen opened;
    std::FILE* file = openRegularStream(pgnPath, "r", &opened);
    if (!file) {
        if (opened == FileOpen::NotRegular)
            out("Cannot open PGN file '%s' (%s)\n", pgnPath, fileOpenReason(opened));
        else
            out("Cannot open PGN file '%s'\n", pgnPath);
        outFlush();
        return false;
    }
    // The book replaces the file of that name, and the lines of progress go
    // to standard output: neither may be the games being read.
    const std::string clash = fileClash({{pgnPath, identityOfDescriptor(fileno(file)), false},
                                         {bookPath, identityOfPath(bookPath), true},
                                         {"standard output", identityOfDescriptor(STDOUT_FILENO), true}});
    if (!clash.empty()) {
        out("Cannot build %s from '%s': %s\n", bookPath, pgnPath, clash.c_str());
        outFlush();
        std::fclose(file);
        return false;
    }
    BookBuilder builder;
    if (!builderStart(builder)) {
        out("Not enough memory to create a book\n");
        outFlush();
        std::fclose(file);
        return false;
    }
    PgnReader pgn = pgnFileReader(file);
    const int games = readGames(pgn, builder);
    std::fclose(file);
    if (games == 0) {
        // An empty book would replace the user's for nothing.
        out("No games found in '%s': %s is left as it was\n", pgnPath, bookPath);
        outFlush();
        return false;
    }
    out("Done!\n");
    outFlush();
    if (!writeBookFile(builder, bookPath)) {
        out("Cannot create book file '%s'\n", bookPath);
        outFlush();
        return false;
    }
    out("Done!\n");
    outFlush();
    return true;
}
