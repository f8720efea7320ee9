// SPDX-License-Identifier: GPL-3.0-or-later
// Polyglot opening books, the format most book files on a player's disk
// have: a series of 16-byte entries, every field highest byte first, sorted
// by position key, lowest first:
//
//   key u64 | move u16 | weight u16 | learn u32
//
// The key is an exclusive or of the 781 numbers of polyglotRandom; a move
// is to-file, to-rank, from-file, from-rank in three bits each from bit 0
// up, then the promotion piece (1 knight .. 4 queen) in bits 12-14;
// castling is the king taking its own rook (e1h1). Such a book is only
// read: its learn field is never written, nor is the file.
//
// The file comes from outside: entries are read by offset as they are
// needed, never the whole file, and every read is checked against the size.
#pragma once

#include <cstdint>
#include <string>

#include "board/position.h"
#include "book/book_file.h"

constexpr int PolyglotRandomCount = 781;
constexpr int PolyglotCastleOffset = 768;     // 4 numbers: white short, white long, black short, black long
constexpr int PolyglotEnPassantOffset = 772;  // 8 numbers, one per file
constexpr int PolyglotTurnOffset = 780;       // XORed in when white is to move
extern const U64 polyglotRandom[PolyglotRandomCount];

constexpr int PolyglotEntryBytes = 16;

struct PolyglotEntry {
    U64 key;
    std::uint16_t move;
    std::uint16_t weight;  // relative: a move's share is its weight over the position's sum
    std::uint32_t learn;
};

void encodePolyglotEntry(const PolyglotEntry& entry, std::uint8_t bytes[PolyglotEntryBytes]);
PolyglotEntry decodePolyglotEntry(const std::uint8_t bytes[PolyglotEntryBytes]);

// The Polyglot key of a position. The en-passant number enters only when a
// pawn of the side to move stands beside the pawn that has just made a
// double step, whether or not taking it is legal.
U64 polyglotKey(const Position& pos);

// The Polyglot word of a move of `pos`: castling as the king taking its rook.
std::uint16_t polyglotMove(const Position& pos, Move move);
// The legal move of `pos` that a Polyglot move word names, or 0 (bit 15
// set, a promotion field beyond queen, an illegal move, a castling move to
// a square that holds no castling rook of the side).
Move moveFromPolyglot(Position& pos, std::uint16_t word);

// What a file named as a book turns out to be.
enum class BookFormat { Unreadable, Zarn, Polyglot, Damaged };

struct PolyglotBook {
    BookFile file;           // read through the engine book's raw access; never writable
    std::uint64_t entries = 0;
};

// Opens a Polyglot book for reading. False, with the book closed and a
// reason in *problem, for a file that cannot be opened or is not a regular
// file, is empty, has a size that is not a multiple of 16, holds keys out
// of order, or has no entry of positive weight. Files up to
// PolyglotFullCheckEntries entries are checked whole (in small reads);
// larger ones at PolyglotSampledEntries points spread over the file, and
// every lookup checks the order of the entries it reads.
constexpr std::uint64_t PolyglotFullCheckEntries = 1u << 20;
constexpr int PolyglotSampledEntries = 4096;
bool polyglotOpen(PolyglotBook& book, const char* path, std::string* problem);
void polyglotClose(PolyglotBook& book);
// The engine's Polyglot book, open instead of engineBook when the user names one.
extern PolyglotBook enginePolyglot;
inline bool polyglotIsOpen(const PolyglotBook& book) { return bookFileIsOpen(book.file); }

// The entry at `index`; false when it cannot be read.
bool polyglotEntryAt(const PolyglotBook& book, std::uint64_t index, PolyglotEntry* entry);

// The entries of the position with `key`, in file order, at most `limit`
// of them; their number (0 when none, or when the order of the entries met
// on the way is broken).
int polyglotFind(const PolyglotBook& book, U64 key, PolyglotEntry* found, int limit);

// One playable move of a position with its weight.
struct PolyglotChoice {
    Move move;
    int weight;
};
// The legal moves of `pos` the book holds with a positive weight, each
// once, at most `limit`; entries whose move is off the board or illegal in
// `pos` are passed over.
int polyglotMoves(const PolyglotBook& book, Position& pos, PolyglotChoice* choices, int limit);

// Tells a Zarn book from a Polyglot one by their contents, not their names:
// a Zarn book starts with a full index whose every slot is empty or names a
// bucket inside the file; a Polyglot book is a whole number of entries.
// `problem` receives the reason for Unreadable and Damaged.
BookFormat bookFormatOf(const char* path, std::string* problem);
const char* bookFormatName(BookFormat format);
