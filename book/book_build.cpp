#include "book/book_build.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "book/book.h"
#include "platform/console_out.h"
#include "platform/files.h"

namespace {

constexpr int LineChars = 255;   // a longer line is read as several
constexpr int TextChars = 2047;  // move text kept per game
constexpr int TokenChars = 8;    // the longest move token read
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

bool isBlank(char c) { return c >= 1 && c <= 32; }
bool endsToken(char c) { return static_cast<unsigned char>(c) <= 32; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// The generated legal move that the SAN token names, made on the position;
// false when there is none.
bool playToken(Position& pos, const char* token) {
    Move parsed;
    if (!parseSanMove(pos, token, &parsed)) return false;
    MoveStack moves;  // uninitialised: the generator writes what it reads back
    resetMoveStack(moves);
    genAllOrEvasions(pos, moves, 0, Promotions::All);
    for (int i = moves.first[0]; i < moves.first[1]; ++i) {
        const Move m = moves.entry[i].move;
        if ((m & MoveIdentity) != (parsed & MoveIdentity)) continue;
        return makeMove(pos, m) != 0;
    }
    return false;
}

enum class TextEnd { Done, Error, PoolFull };

TextEnd replayText(BookBuilder& b, const char* text, int result) {
    Position& pos = *b.pos;
    const char* p = text;
    for (;;) {
        p = skipBlanks(p);
        if (std::strncmp(p, "0-0", 3) != 0 && std::strncmp(p, "O-O", 3) != 0) {
            if (*p == '\0' || *p == '*' || *p == '#' || std::strncmp(p, "++", 2) == 0) return TextEnd::Done;
            if (p[1] == '-' || p[1] == '/') return TextEnd::Done;  // a result: 1-0, 0-1, 1/2-1/2
            if (isDigit(*p)) {
                while (isDigit(*p) || *p == '.') ++p;
                p = skipBlanks(p);
            }
        }
        char token[TokenChars + 1];
        int n = 0;
        while (n < TokenChars && !endsToken(p[n])) token[n] = p[n], ++n;
        if (!endsToken(p[n])) return TextEnd::Error;  // nine characters or more
        token[n] = '\0';
        p += n;
        if (!playToken(pos, token)) return TextEnd::Error;
        // The record keeps room for the game; a longer text ends here.
        if (pos.historyPly >= MaxGamePly) return TextEnd::Done;
        if (repetitionCount(pos) > 0) return TextEnd::Done;
        if (!addBookPosition(b, result)) return TextEnd::PoolFull;
    }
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
    const int slot = bookSlot(pos.key);
    const std::uint32_t high = bookKeyHigh(pos.key);
    if (b.index[slot] == NoBucket) {
        std::uint32_t offset;
        if (!takeBucket(b, &offset)) return tooBig();
        b.index[slot] = offset;
    }
    // The side that made the move is the one not to move now.
    const int forMover = pos.side == Black ? result : -result;
    PoolBucket* bucket = bucketAt(b, b.index[slot]);
    for (;;) {
        for (BookEntry& e : bucket->places) {
            if (e.keyHigh == high) {
                if (e.frequency != 65535) {
                    e.frequency++;
                    e.winLoss = std::int16_t(e.winLoss + forMover);
                }
                return 1;
            }
            if (e.keyHigh == 0) {
                e.keyHigh = high;
                e.frequency = 1;
                e.winLoss = std::int16_t(forMover);
                e.bookScore = std::int16_t(pos.historyPly / 2);
                return 1;
            }
        }
        if (bucket->next == 0) {
            std::uint32_t offset;
            if (!takeBucket(b, &offset)) return tooBig();
            bucket->next = offset;
        }
        bucket = bucketAt(b, bucket->next);
    }
}

int addGameText(BookBuilder& b, const char* text, int result) {
    setInitialPositionOn(*b.pos);
    const TextEnd end = replayText(b, text, result);
    if (end == TextEnd::PoolFull) return 0;
    if (end == TextEnd::Error) out("Error processing game:\n%s\n", text);
    return 1;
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

struct PgnReader {
    std::FILE* file;
    char line[LineChars + 1];
    bool next() { return std::fgets(line, sizeof line, file) != nullptr; }
};

// The result of a Result tag line for White: +1, -1, or 0 for anything else.
int resultOfTag(const char* afterQuote) {
    if (std::strncmp(afterQuote, "1-0", 3) == 0) return 1;
    if (std::strncmp(afterQuote, "0-1", 3) == 0) return -1;
    return 0;
}

void appendText(std::string& text, const char* piece) {
    const std::size_t room = TextChars - text.size();
    text.append(piece, std::min(room, std::strlen(piece)));
}

// Reads the move text of the game whose Result tag was just read: from the
// first untagged line holding "1." up to a tag line or "26.". False at the
// end of the file before any move text.
bool readMoveText(PgnReader& pgn, std::string& text) {
    for (;;) {
        if (!pgn.next()) return false;
        if (pgn.line[0] != '[' && std::strstr(pgn.line, "1.")) break;
    }
    text.clear();
    for (;;) {
        if (char* cut = std::strstr(pgn.line, "26.")) {
            *cut = '\0';
            appendText(text, pgn.line);
            return true;
        }
        appendText(text, pgn.line);
        if (!pgn.next() || pgn.line[0] == '[') return true;
    }
}

// Reads every game with a Result tag into the builder; stops early only
// when the pool is exhausted. Returns the number of games read.
int readGames(PgnReader& pgn, BookBuilder& builder) {
    std::string text;
    text.reserve(TextChars);
    int games = 0;
    while (pgn.next()) {
        if (pgn.line[0] != '[') continue;
        const char* tag = std::strstr(pgn.line, "esult \"");
        if (!tag) continue;
        const int result = resultOfTag(tag + 7);
        if (!readMoveText(pgn, text)) break;
        out("\rProcessing game: %d ... ", ++games);
        if (!addGameText(builder, text.c_str(), result)) break;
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
    BookBuilder builder;
    if (!builderStart(builder)) {
        out("Not enough memory to create a book\n");
        outFlush();
        std::fclose(file);
        return false;
    }
    PgnReader pgn{file, {}};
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
