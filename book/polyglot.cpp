// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/polyglot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "board/legal.h"
#include "board/notation.h"

// ---------------------------------------------------------------- entries

void encodePolyglotEntry(const PolyglotEntry& e, std::uint8_t bytes[PolyglotEntryBytes]) {
    for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(e.key >> (56 - 8 * i));
    bytes[8] = std::uint8_t(e.move >> 8);
    bytes[9] = std::uint8_t(e.move);
    bytes[10] = std::uint8_t(e.weight >> 8);
    bytes[11] = std::uint8_t(e.weight);
    for (int i = 0; i < 4; ++i) bytes[12 + i] = std::uint8_t(e.learn >> (24 - 8 * i));
}

PolyglotEntry decodePolyglotEntry(const std::uint8_t bytes[PolyglotEntryBytes]) {
    PolyglotEntry e{};
    for (int i = 0; i < 8; ++i) e.key = e.key << 8 | bytes[i];
    e.move = std::uint16_t(bytes[8] << 8 | bytes[9]);
    e.weight = std::uint16_t(bytes[10] << 8 | bytes[11]);
    for (int i = 0; i < 4; ++i) e.learn = e.learn << 8 | bytes[12 + i];
    return e;
}

// -------------------------------------------------------------------- key

namespace {

// The kinds of the key table alternate black and white: black pawn 0,
// white pawn 1, black knight 2 .. white king 11.
constexpr int pieceKind(int colour, int type) { return 2 * type + (colour == White ? 1 : 0); }

// True when a pawn of the side to move stands beside the pawn that has
// just made a double step to the square in front of `epSquare`.
bool pawnBesideDoubleStep(const Position& pos, int epSquare) {
    const Square pushed = pos.side == White ? epSquare - 8 : epSquare + 8;
    if (pushed < 0 || pushed >= 64) return false;
    const PieceCode ownPawn = makeCode(pos.side, Pawn);
    const int file = fileOf(pushed);
    return (file > 0 && pos.board[pushed - 1] == ownPawn) || (file < 7 && pos.board[pushed + 1] == ownPawn);
}

}  // namespace

U64 polyglotKey(const Position& pos) {
    U64 key = 0;
    for (Square s = 0; s < 64; ++s) {
        const PieceCode p = pos.board[s];
        if (!isEmpty(p)) key ^= polyglotRandom[64 * pieceKind(colourOf(p), typeOf(p)) + s];
    }
    // The castling bits of the board (white short, white long, black short,
    // black long from bit 0 up) are in the order of the table's four numbers.
    for (int right = 0; right < 4; ++right)
        if (pos.castling & (1 << right)) key ^= polyglotRandom[PolyglotCastleOffset + right];
    if (pos.epSquare >= 0 && pawnBesideDoubleStep(pos, pos.epSquare))
        key ^= polyglotRandom[PolyglotEnPassantOffset + fileOf(pos.epSquare)];
    if (pos.side == White) key ^= polyglotRandom[PolyglotTurnOffset];
    return key;
}

// ------------------------------------------------------------------ moves

namespace {

constexpr int PolyglotPromotionShift = 12;
constexpr int PolyglotHighestPromotion = 4;  // queen; knight .. queen are 1..4 as the engine's types

std::uint16_t polyglotWord(Square from, Square to, int promotion) {
    return std::uint16_t(fileOf(to) | rankOf(to) << 3 | fileOf(from) << 6 | rankOf(from) << 9 |
                         promotion << PolyglotPromotionShift);
}

}  // namespace

std::uint16_t polyglotMove(const Position& pos, Move move) {
    const Move written = castlingAsKingTakesRook(pos, move);
    return polyglotWord(fromSquare(written), toSquare(written), isPromotion(move) ? promotionType(move) : 0);
}

Move moveFromPolyglot(Position& pos, std::uint16_t word) {
    // Bit 15 is outside the format and the promotion field holds 0..4; the
    // six-bit squares are always on the board.
    const int promotion = word >> PolyglotPromotionShift;
    if (promotion > PolyglotHighestPromotion) return 0;
    LegalMoves legal;
    generateLegalMoves(pos, legal);
    for (int i = 0; i < legal.count; ++i)
        if (polyglotMove(pos, legal.move[i]) == word) return legal.move[i];
    return 0;
}

// ------------------------------------------------------------------ files

PolyglotBook enginePolyglot;

namespace {

// Opens `path` for reading only, as the engine's own book reads it, without
// its index.
bool openRaw(BookFile& file, const char* path, std::string* problem) {
    FileOpen opened;
    const int fd = openRegularFile(path, O_RDONLY, &opened);
    struct stat info;
    if (fd >= 0 && fstat(fd, &info) != 0) {
        close(fd);
        opened = FileOpen::Failed;
    } else if (fd >= 0) {
        file.fd = fd;
        file.size = std::uint64_t(info.st_size);
        file.writable = false;
        return true;
    }
    if (problem) *problem = fileOpenReason(opened);
    return false;
}

constexpr int ChunkEntries = 4096;  // entries of one read while checking a whole file (64 KB)

// Keys non-decreasing and some weight positive over the whole file, read a
// chunk at a time.
bool checkWholeFile(const PolyglotBook& book, std::string* problem) {
    std::unique_ptr<std::uint8_t[]> chunk(new (std::nothrow) std::uint8_t[ChunkEntries * PolyglotEntryBytes]);
    if (!chunk) {
        *problem = "out of memory";
        return false;
    }
    U64 previous = 0;
    bool anyWeight = false;
    for (std::uint64_t first = 0; first < book.entries; first += ChunkEntries) {
        const std::uint64_t n = book.entries - first < ChunkEntries ? book.entries - first : ChunkEntries;
        if (!bookFileRead(book.file, first * PolyglotEntryBytes, chunk.get(), std::size_t(n) * PolyglotEntryBytes)) {
            *problem = "cannot be read";
            return false;
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            const PolyglotEntry e = decodePolyglotEntry(chunk.get() + i * PolyglotEntryBytes);
            if (e.key < previous) {
                *problem = "keys out of order";
                return false;
            }
            previous = e.key;
            anyWeight = anyWeight || e.weight > 0;
        }
    }
    if (!anyWeight) *problem = "no move has a weight above 0";
    return anyWeight;
}

// The same at PolyglotSampledEntries points spread evenly over a large file.
bool checkSampledFile(const PolyglotBook& book, std::string* problem) {
    U64 previous = 0;
    for (int i = 0; i < PolyglotSampledEntries; ++i) {
        const std::uint64_t index = (book.entries - 1) * std::uint64_t(i) / (PolyglotSampledEntries - 1);
        PolyglotEntry e;
        if (!polyglotEntryAt(book, index, &e)) {
            *problem = "cannot be read";
            return false;
        }
        if (e.key < previous) {
            *problem = "keys out of order";
            return false;
        }
        previous = e.key;
    }
    return true;
}

}  // namespace

bool polyglotOpen(PolyglotBook& book, const char* path, std::string* problem) {
    polyglotClose(book);
    std::string reason;
    bool sound = openRaw(book.file, path, &reason);
    if (sound) {
        book.entries = book.file.size / PolyglotEntryBytes;
        if (book.file.size == 0)
            reason = "empty";
        else if (book.file.size % PolyglotEntryBytes != 0)
            reason = "size not a multiple of 16 bytes";
        else
            sound = book.entries <= PolyglotFullCheckEntries ? checkWholeFile(book, &reason)
                                                             : checkSampledFile(book, &reason);
        sound = sound && reason.empty();
    }
    if (!sound) {
        polyglotClose(book);
        if (problem) *problem = reason;
    }
    return sound;
}

void polyglotClose(PolyglotBook& book) {
    bookFileClose(book.file);
    book.entries = 0;
}

bool polyglotEntryAt(const PolyglotBook& book, std::uint64_t index, PolyglotEntry* entry) {
    std::uint8_t bytes[PolyglotEntryBytes];
    if (index >= book.entries || !bookFileRead(book.file, index * PolyglotEntryBytes, bytes, sizeof bytes))
        return false;
    *entry = decodePolyglotEntry(bytes);
    return true;
}

int polyglotFind(const PolyglotBook& book, U64 key, PolyglotEntry* found, int limit) {
    // The first entry whose key is not below `key`, by halving [low, high).
    // The keys read on the way must stay inside the bounds met so far, or
    // the file is out of order there and the position counts as absent.
    std::uint64_t low = 0, high = book.entries;
    U64 lowKey = 0, highKey = ~U64(0);
    while (low < high) {
        const std::uint64_t mid = low + (high - low) / 2;
        PolyglotEntry e;
        if (!polyglotEntryAt(book, mid, &e) || e.key < lowKey || e.key > highKey) return 0;
        if (e.key < key) {
            low = mid + 1;
            lowKey = e.key;
        } else {
            high = mid;
            highKey = e.key;
        }
    }
    int count = 0;
    for (std::uint64_t i = low; i < book.entries && count < limit; ++i) {
        PolyglotEntry e;
        if (!polyglotEntryAt(book, i, &e) || e.key != key) break;
        found[count++] = e;
    }
    return count;
}

int polyglotMoves(const PolyglotBook& book, Position& pos, PolyglotChoice* choices, int limit) {
    PolyglotEntry entries[MaxMovesPerPosition];
    const int n = polyglotFind(book, polyglotKey(pos), entries, MaxMovesPerPosition);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (entries[i].weight == 0) continue;
        const Move move = moveFromPolyglot(pos, entries[i].move);
        if (move == 0) continue;
        // A move the book repeats adds its weights.
        int at = 0;
        while (at < count && choices[at].move != move) ++at;
        if (at < count) {
            choices[at].weight += entries[i].weight;
        } else if (count < limit) {
            choices[count++] = PolyglotChoice{move, entries[i].weight};
        }
    }
    return count;
}

// ---------------------------------------------------------------- formats

BookFormat bookFormatOf(const char* path, std::string* problem) {
    BookFile file;
    std::string reason;
    if (!openRaw(file, path, &reason)) {
        if (problem) *problem = reason;
        return BookFormat::Unreadable;
    }
    const bool zarn = bookFileIndexIsSound(file);
    const std::uint64_t size = file.size;
    bookFileClose(file);
    if (zarn) return BookFormat::Zarn;
    if (size > 0 && size % PolyglotEntryBytes == 0) return BookFormat::Polyglot;
    if (problem) *problem = size == 0 ? "empty" : "neither a Zarn book nor a whole number of Polyglot entries";
    return BookFormat::Damaged;
}

const char* bookFormatName(BookFormat format) {
    switch (format) {
    case BookFormat::Zarn:
        return "Zarn";
    case BookFormat::Polyglot:
        return "Polyglot";
    case BookFormat::Unreadable:
    case BookFormat::Damaged:
        break;
    }
    return "unknown";
}
