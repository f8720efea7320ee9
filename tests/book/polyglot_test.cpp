// SPDX-License-Identifier: GPL-3.0-or-later
// Polyglot books: the keys of the format's own sample positions, move words
// both ways (castling as king takes rook, in standard chess and Chess960),
// lookups in a hand-made book, and hostile files that must be refused with
// a reason, without a hang and without a write.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "board/legal.h"
#include "board/notation.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "common/settings.h"
#include "tests/book/book_fixture.h"
#include "tests/book/polyglot_fixture.h"
#include "tests/platform/captured_output.h"

namespace {

using namespace bookfixture;

// Plays coordinate moves ("e2e4 d7d5") from the initial position.
void playCoordinates(Position& pos, const std::string& line) {
    setInitialPositionOn(pos);
    std::istringstream words(line);
    std::string text;
    while (words >> text) {
        const Move move = readLegalMove(pos, text.c_str());
        ASSERT_NE(move, 0u) << text;
        ASSERT_TRUE(makeMove(pos, move)) << text;
    }
}

struct KeyCase {
    const char* moves;
    const char* fen;
    U64 key;
};

// The sample positions that come with the format, reached both by their
// moves and from their FEN: the en-passant number counts only where a pawn
// may take (after e4 d5 e5 f5, not after e4 or e4 d5).
const KeyCase keyCases[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
     0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3",
     0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
     0x5c3f9b829b279560ULL},
};

TEST(PolyglotKey, SamplePositionsByMovesAndByFen) {
    auto pos = std::make_unique<Position>();
    for (const KeyCase& c : keyCases) {
        playCoordinates(*pos, c.moves);
        EXPECT_EQ(polyglotKey(*pos), c.key) << "moves: " << c.moves;
        ASSERT_TRUE(setPositionFromFenOn(*pos, c.fen)) << c.fen;
        EXPECT_EQ(polyglotKey(*pos), c.key) << c.fen;
    }
}

// A pinned pawn beside the double step still brings in the en-passant number.
TEST(PolyglotKey, EnPassantNumberDoesNotAskForLegality) {
    auto pinned = std::make_unique<Position>();
    auto free = std::make_unique<Position>();
    // The black pawn on d4 is pinned on its rank by the rook on h4.
    ASSERT_TRUE(setPositionFromFenOn(*pinned, "8/8/8/8/k2pP2R/8/8/4K3 b - e3 0 1"));
    ASSERT_TRUE(setPositionFromFenOn(*free, "8/8/8/8/k2pP2R/8/8/4K3 b - - 0 1"));
    EXPECT_EQ(polyglotKey(*pinned) ^ polyglotKey(*free), polyglotRandom[PolyglotEnPassantOffset + 4]);
}

TEST(PolyglotEntry, FieldsAreHighestByteFirst) {
    const std::uint8_t bytes[PolyglotEntryBytes] = {0x46, 0x3b, 0x96, 0x18, 0x16, 0x91, 0xfc, 0x9c,
                                                    0x03, 0x1c, 0x01, 0x02, 0x0a, 0x0b, 0x0c, 0x0d};
    const PolyglotEntry e = decodePolyglotEntry(bytes);
    EXPECT_EQ(e.key, 0x463b96181691fc9cULL);
    EXPECT_EQ(e.move, 0x031c);  // e2e4
    EXPECT_EQ(e.weight, 0x0102);
    EXPECT_EQ(e.learn, 0x0a0b0c0du);
    std::uint8_t again[PolyglotEntryBytes];
    encodePolyglotEntry(e, again);
    EXPECT_TRUE(std::equal(bytes, bytes + PolyglotEntryBytes, again));
}

// A move word from its text: "e1h1", "a7a8" and a promotion number.
std::uint16_t word(const char* text, int promotion = 0) {
    const int fromFile = text[0] - 'a', fromRank = text[1] - '1', toFile = text[2] - 'a', toRank = text[3] - '1';
    return std::uint16_t(toFile | toRank << 3 | fromFile << 6 | fromRank << 9 | promotion << 12);
}

struct MoveCase {
    const char* what;
    const char* fen;
    bool chess960;
    std::uint16_t word;
    const char* san;  // nullptr: no move
};

const MoveCase moveCases[] = {
    {"a pawn move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, word("e2e4"), "e4"},
    {"white short castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, word("e1h1"), "O-O"},
    {"white long castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, word("e1a1"), "O-O-O"},
    {"black short castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, word("e8h8"), "O-O"},
    {"black long castling", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", false, word("e8a8"), "O-O-O"},
    {"the king's two-step is not castling here", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", false, word("e1g1"),
     nullptr},
    {"castling without the right", "r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", false, word("e1h1"), nullptr},
    {"queen promotion", "8/P6k/8/8/8/8/8/K7 w - - 0 1", false, word("a7a8", 4), "a8=Q"},
    {"knight promotion", "8/P6k/8/8/8/8/8/K7 w - - 0 1", false, word("a7a8", 1), "a8=N"},
    {"promotion without a piece", "8/P6k/8/8/8/8/8/K7 w - - 0 1", false, word("a7a8"), nullptr},
    {"promotion field beyond queen", "8/P6k/8/8/8/8/8/K7 w - - 0 1", false, word("a7a8", 5), nullptr},
    {"a piece on a non-promotion move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false,
     word("e2e4", 4), nullptr},
    {"an illegal move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, word("e2e5"), nullptr},
    {"a1a1, the empty move", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, 0, nullptr},
    {"bit 15 set", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false,
     std::uint16_t(word("e2e4") | 0x8000), nullptr},
    // Chess960: king b1, rooks a1 and h1; long castling is b1a1, short b1h1.
    {"Chess960 long castling", "rk5r/8/8/8/8/8/8/RK5R w AHah - 0 1", true, word("b1a1"), "O-O-O"},
    {"Chess960 short castling", "rk5r/8/8/8/8/8/8/RK5R w AHah - 0 1", true, word("b1h1"), "O-O"},
    {"Chess960 king next to its rook, black", "1rk4r/8/8/8/8/8/8/1RK4R b BHbh - 0 1", true, word("c8b8"), "O-O-O"},
};

TEST(PolyglotMove, WordsNameTheLegalMove) {
    auto pos = std::make_unique<Position>();
    for (const MoveCase& c : moveCases) {
        if (c.chess960)
            ASSERT_TRUE(setChess960FromFenOn(*pos, c.fen)) << c.what;
        else
            ASSERT_TRUE(setPositionFromFenOn(*pos, c.fen)) << c.what;
        const Move move = moveFromPolyglot(*pos, c.word);
        if (c.san == nullptr) {
            EXPECT_EQ(move, 0u) << c.what;
            continue;
        }
        ASSERT_NE(move, 0u) << c.what;
        EXPECT_STREQ(moveToSan(*pos, move), c.san) << c.what;
        EXPECT_EQ(polyglotMove(*pos, move), c.word) << c.what;
    }
}

// Every legal move has a word of its own that leads back to it.
TEST(PolyglotMove, EveryLegalMoveRoundTrips) {
    const char* fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 3",
    };
    auto pos = std::make_unique<Position>();
    for (const char* fen : fens) {
        ASSERT_TRUE(setPositionFromFenOn(*pos, fen)) << fen;
        LegalMoves legal;
        generateLegalMoves(*pos, legal);
        for (int i = 0; i < legal.count; ++i)
            EXPECT_EQ(moveFromPolyglot(*pos, polyglotMove(*pos, legal.move[i])), legal.move[i])
                << fen << " " << moveToCoord(legal.move[i]);
    }
}

// ------------------------------------------------------------ book files

struct BookRow {
    std::string line;  // SAN moves from the initial position
    std::uint16_t move;
    std::uint16_t weight;
};

PolyglotEntry entryOf(const BookRow& row) {
    auto pos = std::make_unique<Position>();
    playLine(*pos, row.line);
    return PolyglotEntry{polyglotKey(*pos), row.move, row.weight, 0};
}

Bytes bytesOf(std::vector<PolyglotEntry> entries, bool sorted = true) {
    if (sorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    Bytes bytes(entries.size() * PolyglotEntryBytes);
    for (std::size_t i = 0; i < entries.size(); ++i) encodePolyglotEntry(entries[i], bytes.data() + 16 * i);
    return bytes;
}

Bytes bookOf(const std::vector<BookRow>& rows) {
    std::vector<PolyglotEntry> entries;
    for (const BookRow& row : rows) entries.push_back(entryOf(row));
    return bytesOf(entries);
}

const std::vector<BookRow> sampleRows = {
    {"", word("e2e4"), 50},
    {"", word("d2d4"), 30},
    {"", word("g1f3"), 0},   // weight 0: never played
    {"", word("e2e5"), 90},  // illegal: passed over
    {"", word("c2c4"), 5},
    {"", word("c2c4"), 7},   // the same move again: weights add
    {"e4", word("e7e5"), 10},
    {"e4", word("c7c5"), 20},
    {"e4 e5 Nf3 Nc6 Bc4 Nf6", word("e1h1"), 40},
};

std::string describe(Position& pos, const PolyglotChoice* choices, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string(moveToSan(pos, choices[i].move)) + ":" + std::to_string(choices[i].weight) + " ";
    return text;
}

TEST(PolyglotBook, MovesOfPositionsWithTheirWeights) {
    Folder folder;
    const std::string path = folder.file("book.bin");
    writeBytes(path, bookOf(sampleRows));
    PolyglotBook book;
    std::string problem;
    ASSERT_TRUE(polyglotOpen(book, path.c_str(), &problem)) << problem;
    EXPECT_EQ(book.entries, sampleRows.size());

    const struct {
        const char* line;
        const char* moves;
    } cases[] = {
        {"", "e4:50 d4:30 c4:12 "},
        {"e4", "e5:10 c5:20 "},
        {"e4 e5 Nf3 Nc6 Bc4 Nf6", "O-O:40 "},
        {"d4", ""},
    };
    auto pos = std::make_unique<Position>();
    for (const auto& c : cases) {
        playLine(*pos, c.line);
        PolyglotChoice choices[MaxMovesPerPosition];
        const int n = polyglotMoves(book, *pos, choices, MaxMovesPerPosition);
        EXPECT_EQ(describe(*pos, choices, n), c.moves) << c.line;
    }
    polyglotClose(book);
}

TEST(PolyglotBook, FindsTheFirstAndLastKeysOfTheFile) {
    std::vector<PolyglotEntry> entries;
    for (U64 key : {U64(0), U64(1), U64(1), U64(7), ~U64(0)}) entries.push_back({key, 1, 1, 0});
    Folder folder;
    writeBytes(folder.file("keys.bin"), bytesOf(entries));
    PolyglotBook book;
    ASSERT_TRUE(polyglotOpen(book, folder.file("keys.bin").c_str(), nullptr));
    PolyglotEntry found[4];
    const struct {
        U64 key;
        int count;
    } cases[] = {{0, 1}, {1, 2}, {2, 0}, {7, 1}, {8, 0}, {~U64(0), 1}, {~U64(0) - 1, 0}};
    for (const auto& c : cases) EXPECT_EQ(polyglotFind(book, c.key, found, 4), c.count) << c.key;
}

// Hostile files: each is refused with its reason, and none is changed.
TEST(PolyglotBook, HostileFilesAreRefusedUntouched) {
    Folder folder;
    const Bytes good = bookOf(sampleRows);
    std::vector<PolyglotEntry> unsorted = {entryOf(sampleRows[6]), entryOf(sampleRows[0])};
    if (unsorted[0].key < unsorted[1].key) std::swap(unsorted[0], unsorted[1]);
    std::vector<PolyglotEntry> weightless;
    for (const BookRow& row : sampleRows) weightless.push_back(PolyglotEntry{entryOf(row).key, row.move, 0, 0});
    const struct {
        const char* name;
        Bytes bytes;
        const char* problem;
    } cases[] = {
        {"empty", {}, "empty"},
        {"one byte short", Bytes(good.begin(), good.end() - 1), "size not a multiple of 16 bytes"},
        {"one byte over", [&] { Bytes b = good; b.push_back(0); return b; }(), "size not a multiple of 16 bytes"},
        {"keys out of order", bytesOf(unsorted, false), "keys out of order"},
        {"zero weights everywhere", bytesOf(weightless), "no move has a weight above 0"},
    };
    for (const auto& c : cases) {
        const std::string path = folder.file(c.name);
        writeBytes(path, c.bytes);
        PolyglotBook book;
        std::string problem;
        EXPECT_FALSE(polyglotOpen(book, path.c_str(), &problem)) << c.name;
        EXPECT_EQ(problem, c.problem) << c.name;
        EXPECT_FALSE(polyglotIsOpen(book)) << c.name;
        EXPECT_EQ(readBytes(path), c.bytes) << c.name;
    }
}

TEST(PolyglotBook, FoldersAndPipesAreNotOpened) {
    Folder folder;
    const std::string pipe = folder.file("pipe.bin");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string dir = folder.file("dir.bin");
    ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
    for (const std::string& path : {pipe, dir, folder.file("missing.bin")}) {
        PolyglotBook book;
        std::string problem;
        EXPECT_FALSE(polyglotOpen(book, path.c_str(), &problem)) << path;
        EXPECT_FALSE(problem.empty()) << path;
        EXPECT_EQ(bookFormatOf(path.c_str(), &problem), BookFormat::Unreadable) << path;
    }
}

// A file far larger than what a check reads whole: a sparse file of zero
// keys with the start position's entry last. It is checked at samples and
// looked up by halving, never read whole.
TEST(PolyglotBook, HugeFileIsReadByOffset) {
    Folder folder;
    const std::string path = folder.file("huge.bin");
    const std::uint64_t entries = std::uint64_t(1) << 28;  // 4 GB
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::uint8_t bytes[PolyglotEntryBytes];
        encodePolyglotEntry(entryOf(sampleRows[0]), bytes);
        ASSERT_EQ(fseeko(f, off_t((entries - 1) * PolyglotEntryBytes), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, f), sizeof bytes);
        ASSERT_EQ(std::fclose(f), 0);
    }
    PolyglotBook book;
    std::string problem;
    ASSERT_TRUE(polyglotOpen(book, path.c_str(), &problem)) << problem;
    EXPECT_EQ(book.entries, entries);
    auto pos = std::make_unique<Position>();
    setInitialPositionOn(*pos);
    PolyglotChoice choices[4];
    ASSERT_EQ(polyglotMoves(book, *pos, choices, 4), 1);
    EXPECT_STREQ(moveToSan(*pos, choices[0].move), "e4");
}

TEST(BookFormat, ContentsTellTheFormatsApart) {
    Folder folder;
    const struct {
        const char* name;
        Bytes bytes;
        BookFormat format;
    } cases[] = {
        {"ZarnBook.bin", sectionOf({{.line = "e4", .frequency = 40}, {.line = "d4", .frequency = 30}}),
         BookFormat::Zarn},
        {"polyglot.bin", bookOf(sampleRows), BookFormat::Polyglot},
        // A Zarn book whose size happens to be a whole number of entries.
        {"zarn16.bin", [] {
             Bytes b = sectionOf({{.line = "e4", .frequency = 40}, {.line = "d4", .frequency = 30},
                                  {.line = "c4", .frequency = 20}, {.line = "Nf3", .frequency = 10}});
             b.resize((b.size() + 15) / 16 * 16, 0);
             return b;
         }(), BookFormat::Zarn},
        {"text.bin", Bytes(100, 'x'), BookFormat::Damaged},
        {"empty.bin", {}, BookFormat::Damaged},
    };
    for (const auto& c : cases) {
        writeBytes(folder.file(c.name), c.bytes);
        std::string problem;
        EXPECT_EQ(bookFormatOf(folder.file(c.name).c_str(), &problem), c.format) << c.name;
        EXPECT_EQ(readBytes(folder.file(c.name)), c.bytes) << c.name;
    }
    // A Zarn book opened as a Polyglot one is refused: its index is not
    // sorted keys.
    PolyglotBook book;
    std::string problem;
    EXPECT_FALSE(polyglotOpen(book, folder.file("zarn16.bin").c_str(), &problem));
    EXPECT_EQ(problem, "keys out of order");
}

}  // namespace

namespace {

// The book Polyglot makes reads back with the moves and weights of its
// games, castling included (white's e1h1, black's e8h8).
TEST(PolyglotMakeBook, ReadsBackMovesAndWeights) {
    if (polyglotfixture::polyglotProgram().empty()) GTEST_SKIP() << "polyglot is not installed";
    bookfixture::Folder folder;
    ASSERT_TRUE(polyglotfixture::makeSmallBook(folder.file("")));
    PolyglotBook book;
    std::string problem;
    ASSERT_TRUE(polyglotOpen(book, folder.file("book.bin").c_str(), &problem)) << problem;
    const struct {
        const char* line;
        const char* moves;
    } cases[] = {
        {"", "e4:4 d4:1 "},
        {"e4", "c5:2 "},
        {"e4 e5 Nf3 Nc6", "Bc4:4 "},
        {"e4 e5 Nf3 Nc6 Bc4 Nf6", "O-O:2 "},
        {"d4 Nf6 c4 g6 Nc3 Bg7 e4 d6 Nf3", "O-O:2 "},
        {"d4 d5", "c4:1 "},
    };
    auto pos = std::make_unique<Position>();
    for (const auto& c : cases) {
        bookfixture::playLine(*pos, c.line);
        PolyglotChoice choices[MaxMovesPerPosition];
        const int n = polyglotMoves(book, *pos, choices, MaxMovesPerPosition);
        EXPECT_EQ(describe(*pos, choices, n), c.moves) << c.line;
    }
}

}  // namespace

namespace {

int fixedRandom = 0;
int nextRandom() { return fixedRandom; }

// The engine's book opened by name on a Polyglot file, asked as the game
// asks it.
class PolyglotChooseTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFlags = settings.optionFlags;
        savedRandom = bookRandom;
        settings.optionFlags = FlagXboard | FlagPost;
        bookRandom = nextRandom;
        fixedRandom = 0;
        pos = std::make_unique<Position>();
        setInitialPositionOn(*pos);
    }
    void TearDown() override {
        bookClose();
        bookRandom = savedRandom;
        settings.optionFlags = savedFlags;
    }
    // Opens `bytes` by name; what was printed.
    std::string open(const Bytes& bytes) {
        writeBytes(path(), bytes);
        bookClose();
        CapturedOutput output;
        bookOpenNamed(path().c_str());
        return output.take();
    }
    std::string path() const { return folder.file("book.bin"); }
    std::string choose(BookMode mode, std::string* printed = nullptr, int section = 0) {
        CapturedOutput output;
        const Move move = bookChooseMove(*pos, section, mode, BookGame{});
        if (printed) *printed = output.take();
        return move ? moveToSan(*pos, move) : "none";
    }

    Folder folder;
    std::unique_ptr<Position> pos;
    std::uint32_t savedFlags = 0;
    int (*savedRandom)() = nullptr;
};

// The start position holds e4 50, d4 30, c4 12 (two entries): 92 in all.
// A draw r of 0..32767 stands for r * 92 / 32768 of the total.
TEST_F(PolyglotChooseTest, DrawFollowsTheWeightsAndBestBookMoveTakesTheHeaviest) {
    EXPECT_EQ(open(bookOf(sampleRows)), "");
    ASSERT_TRUE(bookIsPolyglot());
    const struct {
        int random;
        bool best;
        const char* move;
    } cases[] = {
        {0, false, "e4"},     {17808, false, "e4"},  {17809, false, "d4"}, {28493, false, "d4"},
        {28494, false, "c4"}, {32767, false, "c4"},  {32767, true, "e4"},  {17809, true, "e4"},
    };
    for (const auto& c : cases) {
        fixedRandom = c.random;
        setFlag(FlagBestBookMove, c.best);
        EXPECT_EQ(choose(BookMode::Play), c.move) << c.random << (c.best ? " best" : "");
    }
    // A Polyglot book has one section only.
    EXPECT_EQ(choose(BookMode::Play, nullptr, 1), "none");
}

TEST_F(PolyglotChooseTest, CandidatesArePrintedUnderXboardOnly) {
    open(bookOf(sampleRows));
    std::string printed;
    choose(BookMode::Play, &printed);
    EXPECT_EQ(printed, "0 0 0 0 book ( e4 d4 c4 )\n");
    choose(BookMode::List, &printed);
    EXPECT_EQ(printed, " Move\t[Weight, Share]\n e4\t[50, 54%]\n d4\t[30, 32%]\n c4\t[12, 13%]\n \n\n");
    settings.optionFlags = FlagUci;
    EXPECT_EQ(choose(BookMode::Play, &printed), "e4");
    EXPECT_EQ(printed, "");
}

// Unlike the engine's own book, a Polyglot book may answer in Chess960,
// castling written as king takes rook.
TEST_F(PolyglotChooseTest, AnswersInChess960) {
    ASSERT_TRUE(setChess960FromFenOn(*pos, "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w AHah - 0 1"));
    open(bytesOf({PolyglotEntry{polyglotKey(*pos), word("b1a1"), 3, 0}}));
    EXPECT_EQ(choose(BookMode::Play), "O-O-O");
}

// A file named as the book that cannot serve is refused with its reason,
// and no book is in use; a Zarn book given by name is the engine's own.
TEST_F(PolyglotChooseTest, NamedFilesOfEitherFormatOrNeither) {
    const Bytes zarn = sectionOf({{.line = "e4", .frequency = 40}});
    const struct {
        const char* what;
        Bytes bytes;
        const char* note;  // after the "# " of the xboard note; empty when the book opens
        bool polyglot;
    } cases[] = {
        {"Polyglot", bookOf(sampleRows), "", true},
        {"Zarn", zarn, "", false},
        {"odd size", Bytes(17, 1), "book refused, neither a Zarn book nor a whole number of Polyglot entries:", false},
        {"unsorted", bytesOf({{2, word("e2e4"), 1, 0}, {1, word("e2e4"), 1, 0}}, false),
         "Polyglot book refused, keys out of order:", false},
        {"weightless", bytesOf({{1, word("e2e4"), 0, 0}}), "Polyglot book refused, no move has a weight above 0:",
         false},
    };
    for (const auto& c : cases) {
        const std::string printed = open(c.bytes);
        const bool opens = c.note[0] == '\0';
        EXPECT_EQ(printed, opens ? "" : std::string("# ") + c.note + " " + path() + "\n") << c.what;
        EXPECT_EQ(bookIsOpen(), opens) << c.what;
        EXPECT_EQ(bookIsPolyglot(), c.polyglot) << c.what;
        EXPECT_EQ(readBytes(path()), c.bytes) << c.what;
    }
    settings.optionFlags = FlagUci;
    ASSERT_EQ(mkdir(folder.file("dir").c_str(), 0700), 0);
    bookClose();
    CapturedOutput output;
    bookOpenNamed(folder.file("dir").c_str());
    EXPECT_EQ(output.take(), "info string book refused, not a regular file: " + folder.file("dir") + "\n");
    EXPECT_FALSE(bookIsOpen());
}

// A Polyglot book under the engine's own book name is played as Polyglot;
// a damaged file there is opened by the engine's own rules, as before.
TEST_F(PolyglotChooseTest, APolyglotBookUnderTheEnginesBookName) {
    const std::string found = folder.file("ZarnBook.bin");
    const struct {
        const char* what;
        Bytes bytes;
        bool polyglot;
        const char* move;
    } cases[] = {
        {"Polyglot", bookOf(sampleRows), true, "e4"},
        {"Zarn", sectionOf({{.line = "d4", .frequency = 40}}), false, "d4"},
        {"zeros", Bytes(BookIndexBytes + 64, 0), false, "none"},
    };
    settings.optionFlags = FlagUci;
    for (const auto& c : cases) {
        writeBytes(found, c.bytes);
        bookClose();
        bookOpenFound(found.c_str());
        EXPECT_TRUE(bookIsOpen()) << c.what;
        EXPECT_EQ(bookIsPolyglot(), c.polyglot) << c.what;
        EXPECT_EQ(choose(BookMode::Play), c.move) << c.what;
    }
}

// Learning never writes a Polyglot book, whatever the game.
TEST_F(PolyglotChooseTest, LearningLeavesThePolyglotBookAlone) {
    const Bytes bytes = bookOf(sampleRows);
    open(bytes);
    setFlag(FlagLearn, true);
    playLine(*pos, "e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3 e5 Nb3 Be6");
    bookLearn(*pos, 4, -500, BookGame{});
    bookLearn(*pos, 4, 500, BookGame{false, true});
    EXPECT_EQ(readBytes(path()), bytes);
}

}  // namespace
