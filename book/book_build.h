// SPDX-License-Identifier: GPL-3.0-or-later
// Building the opening book from a file of games in PGN (read by pgn/):
// every position of the first 25 moves of every game of standard chess
// with a Result tag (a Chess960 game is passed over, not counted) is
// counted, with the game's result for the side that moved into it, in a
// pool of buckets; the book file is then written from the pool, leaving out
// positions met only once from move pair 20 on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "board/position.h"
#include "book/book_file.h"
#include "pgn/pgn.h"

// A pool bucket: the pool offset of the next bucket of the same slot (0 for
// the last) and 16 entry places, used in order; a place whose keyHigh is 0
// is free. While building, bookScore holds the move pair (historyPly / 2)
// at which the position was first met.
constexpr int BucketPlaces = 16;
struct PoolBucket {
    std::uint32_t next;
    BookEntry places[BucketPlaces];
};
static_assert(sizeof(PoolBucket) == 260);

// The pool grows in chunks as buckets are taken, so that no large block is
// asked for at once (the 32-bit programs included); it ends at PoolBytes,
// or earlier when memory runs out.
constexpr std::uint32_t PoolBytes = 0x20000000;  // 512 MB
constexpr std::uint32_t BucketsPerChunk = 4096;  // about 1 MB a chunk
constexpr int LateMovePair = 20;                 // a position first met here or later needs two games
constexpr int LastBookMove = 25;                 // move numbers read per game

struct BookBuilder {
    std::unique_ptr<std::uint32_t[]> index;  // pool offset of each slot's first bucket, NoBucket when empty
    std::vector<std::unique_ptr<PoolBucket[]>> chunks;
    std::uint32_t cursor = 0;  // pool bytes taken
    std::uint32_t poolLimit = PoolBytes;
    std::unique_ptr<Position> pos;  // the game being replayed
};

// Index and first chunk; false when memory is short.
bool builderStart(BookBuilder& builder);

// Replays the game's main line from the position it starts from and adds
// each position reached within its first LastBookMove moves, up to the
// first that repeats an earlier one of the game. A game whose reading
// stopped within them is reported with "Error processing game:" and where
// and why, and adds the positions before the fault. A Chess960 game adds
// nothing. 0 only when the pool is exhausted.
int addGame(BookBuilder& builder, const PgnGame& game, int result);
// addGame for the first game of a PGN text (a move text alone is a game).
int addGameText(BookBuilder& builder, const char* text, int result);

// Adds the builder's current position; 0 when the pool is exhausted.
int addBookPosition(BookBuilder& builder, int result);
// Adds `games` games of the position with `key`, first met at `movePair`,
// each with the result `forMover` (+1, 0, -1) for the side that moved into
// it; 0 when the pool is exhausted.
int addBookGames(BookBuilder& builder, U64 key, int forMover, int movePair, int games);

// Writes the book file from the pool; false when a write fails.
bool writeBook(const BookBuilder& builder, std::FILE* file);

// "/CB": reads the games of `pgnPath`, prints the progress, and writes
// `bookPath` anew (by default BookFileName in the working directory). A
// PGN that is not a regular file, or holds no game, leaves the old book as
// it was. Input not read as games (a comment left open to the end of the
// file) is said on a line of its own. False when no book was written.
bool buildBook(const char* pgnPath, const char* bookPath = nullptr);
