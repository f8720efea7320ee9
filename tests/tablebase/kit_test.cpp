// SPDX-License-Identifier: GPL-3.0-or-later
// The kit and the engine's probe on tables generated for the test run:
// colour reversal, en passant, the distances answered, folders, damaged files,
// the cache under eight threads.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "board/position.h"
#include "common/settings.h"
#include "shell/options.h"
#include "tablebase/index.h"
#include "tablebase/kit.h"
#include "tablebase/probe.h"
#include "tablebase/table_file.h"
#include "tests/tablebase/small_tables.h"

namespace {

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(smallTables().ok);
        useTablebases(smallTables().all);
        ASSERT_EQ(tablebaseMaxPieces, 4);
    }
    void TearDown() override { useTablebases(""); }
};

struct Probed {
    bool found;
    TablebaseResult result;
};

Probed probeFen(const char* fen) {
    auto pos = std::make_unique<Position>();
    EXPECT_TRUE(setPositionFromFenOn(*pos, fen)) << fen;
    Probed p{false, {TablebaseOutcome::Draw, -1}};
    p.found = probeTablebases(*pos, &p.result);
    return p;
}

constexpr TablebaseOutcome Win = TablebaseOutcome::Win;
constexpr TablebaseOutcome Loss = TablebaseOutcome::Loss;
constexpr TablebaseOutcome Draw = TablebaseOutcome::Draw;

int tableOf(const char* name) {
    Signature sig;
    EXPECT_TRUE(parseSignature(name, &sig));
    return tableNumber(sig);
}

TEST_F(KitTest, ProbesAnswerTheDistanceToMate) {
    struct Case {
        const char* fen;
        bool found;
        TablebaseResult result;
    } cases[] = {
        // Mate with the first move.
        {"k7/8/1K6/8/8/8/8/6Q1 w - - 0 1", true, {Win, 1}},
        // The same with the colours exchanged: black's table is the
        // colour-reversed one, probed for the side not to move.
        {"6q1/8/8/8/8/1k6/8/K7 b - - 0 1", true, {Win, 1}},
        // Mated now, either colour.
        {"k7/1Q6/1K6/8/8/8/8/8 b - - 0 1", true, {Loss, 0}},
        {"K7/1q6/1k6/8/8/8/8/8 w - - 0 1", true, {Loss, 0}},
        // Mated after one move of its own: the king's only square is b8,
        // then Qb7 mates.
        {"k7/8/1K6/8/8/8/8/7Q b - - 0 1", true, {Loss, 1}},
        // Stalemate is a draw, found.
        {"k7/8/1Q6/8/8/8/8/7K b - - 0 1", true, {Draw, 0}},
        // King and rook: mate in 11 either way round.
        {"8/8/8/8/8/3k4/8/3K3R w - - 0 1", true, {Win, 11}},
        {"3k3r/8/3K4/8/8/8/8/8 b - - 0 1", true, {Win, 11}},
        // Too many men for any table, no slot overrun.
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", false, {}},
        // A material without a generated table.
        {"8/8/8/8/8/3k4/8/3K2RR w - - 0 1", false, {}},
        // The side not to move in check: no position of the table.
        {"8/8/8/8/8/3k4/8/3K3r b - - 0 1", false, {}},
    };
    for (const Case& c : cases) {
        Probed p = probeFen(c.fen);
        EXPECT_EQ(p.found, c.found) << c.fen;
        if (c.found) {
            EXPECT_EQ(p.result.outcome, c.result.outcome) << c.fen;
            EXPECT_EQ(p.result.moves, c.result.moves) << c.fen;
        }
    }
}

TEST_F(KitTest, FindTableAnswersColourReversedMaterialNegative) {
    const int kqkr = tableOf("KQKR");
    ASSERT_GT(kqkr, 0);
    struct Case {
        int counts[10];
        int table;
    } cases[] = {
        {{0, 0, 0, 0, 1, 0, 0, 0, 1, 0}, kqkr},
        {{0, 0, 0, 1, 0, 0, 0, 0, 0, 1}, -kqkr},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},  // bare kings
        {{2, 0, 0, 0, 0, 2, 0, 0, 0, 0}, 0},  // six men
        {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}, tableOf("KPK")},
        {{0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, -tableOf("KPK")},
    };
    for (const Case& c : cases) EXPECT_EQ(kitFindTable(c.counts), c.table);
}

// The tables hold positions without an en-passant right: a square a pawn of
// the side to move could take on gives no index (no information); any other
// square, or 127, leaves the index as it is.
TEST_F(KitTest, EnPassantSquareMattersOnlyWhenAPawnCanTake) {
    const int kpkp = tableOf("KPKP");
    int white[16] = {}, black[16] = {};
    white[15] = 4;   // e1
    white[0] = 36;   // e5
    black[15] = 60;  // e8
    black[0] = 35;   // d5, just moved two squares
    const std::uint64_t plain = kitIndex(kpkp, 0, white, black, TbNoEnPassant, 0);
    ASSERT_NE(plain, NoIndex);
    EXPECT_EQ(kitIndex(kpkp, 0, white, black, 43, 0), NoIndex);  // d6: e5xd6 possible
    EXPECT_EQ(kitIndex(kpkp, 0, white, black, 47, 0), plain);    // h6: no pawn beside it
    // The same through the engine's probe: a position with the square set
    // answers as the one without when nothing can take.
    Probed withSquare = probeFen("8/8/8/3p4/3k4/8/8/4K3 w - d6 0 1");
    Probed without = probeFen("8/8/8/3p4/3k4/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(without.found);
    EXPECT_EQ(withSquare.found, without.found);
    EXPECT_EQ(withSquare.result, without.result);
}

// The entry byte both ways: the edges of each range, the two bytes that
// hold no position, and every result written reads back as itself.
TEST(TableEntry, BytesAndResults) {
    using enum TablebaseOutcome;
    const struct {
        int byte;
        bool found;
        TablebaseResult result;
    } cases[] = {
        {0, true, {Draw, 0}},           {1, true, {Win, 1}},    {126, true, {Win, 126}},
        {127, false, {}},               {128, true, {Loss, 0}}, {129, true, {Loss, 1}},
        {254, true, {Loss, 126}},       {255, false, {}},
    };
    for (const auto& c : cases) {
        TablebaseResult r{Draw, -1};
        EXPECT_EQ(decodeTableEntry(std::uint8_t(c.byte), &r), c.found) << c.byte;
        if (!c.found) continue;
        EXPECT_EQ(r, c.result) << c.byte;
        EXPECT_EQ(encodeTableEntry(r), c.byte) << c.byte;
    }
    for (int byte = 0; byte < 256; ++byte) {
        TablebaseResult r;
        if (!decodeTableEntry(std::uint8_t(byte), &r)) continue;
        EXPECT_EQ(encodeTableEntry(r), byte) << byte;
    }
}

TEST(KitFolders, ThreeManFolderGivesThreeAndNoFourManProbe) {
    ASSERT_TRUE(smallTables().ok);
    useTablebases(smallTables().threeOnly);
    EXPECT_EQ(tablebaseMaxPieces, 3);
    EXPECT_FALSE(probeFen("8/8/8/8/8/3k4/8/3K1rQ1 w - - 0 1").found);
    EXPECT_TRUE(probeFen("8/8/8/8/8/3k4/8/3K2Q1 w - - 0 1").found);
    // Several folders, "," or ";" between them; the four-man table is found again.
    useTablebases("/nonexistent-folder;" + smallTables().threeOnly + "," + smallTables().all);
    EXPECT_EQ(tablebaseMaxPieces, 4);
    EXPECT_TRUE(probeFen("8/8/8/8/8/3k4/8/3K1rQ1 w - - 0 1").found);
    useTablebases("/nonexistent-folder");
    EXPECT_EQ(tablebaseMaxPieces, 0);
    EXPECT_EQ(tablebaseCacheBytes(), 0u);
    useTablebases("");
}

TEST(KitFolders, NalimovCacheAboveTheRangeReinitialisesWith128MB) {
    ASSERT_TRUE(smallTables().ok);
    useTablebases(smallTables().threeOnly);
    EXPECT_EQ(tablebaseCacheBytes(), std::size_t(32) << 20);
    char rest[] = "";
    setOption("nalimovcache", "200", rest, 31);
    EXPECT_EQ(settings.tablebaseCacheMb, 128);
    EXPECT_EQ(tablebaseMaxPieces, 3);
    EXPECT_EQ(tablebaseCacheBytes(), std::size_t(128) << 20);
    useTablebases("");
    settings.tablebaseCacheMb = 32;
}

// ------------------------------------------------------------ damaged files

void writeFile(const std::string& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(KitFiles, DamagedTruncatedOrForeignFilesAreRefusedByName) {
    ASSERT_TRUE(smallTables().ok);
    const std::string good = smallTables().all + "/KQK.w.ztb";
    const std::vector<char> original = readFile(good);
    ASSERT_GT(original.size(), 2000u);
    enum class Kind { File, Pipe, Folder };
    struct Case {
        const char* what;
        std::vector<char> bytes;
        const char* reason;
        Kind kind = Kind::File;
    };
    std::vector<Case> cases;
    std::vector<char> flipped = original;
    flipped[TbHeaderBytes + 1000] ^= 0x10;
    cases.push_back({"one entry changed", flipped, "checksum"});
    cases.push_back({"cut short", std::vector<char>(original.begin(), original.end() - 100), "wrong size"});
    std::vector<char> longer = original;
    longer.push_back(0);
    cases.push_back({"one byte too long", longer, "wrong size"});
    cases.push_back({"only part of the header", std::vector<char>(original.begin(), original.begin() + 20),
                     "shorter than its header"});
    std::string text = "not a table at all, just some text that is long enough to be a header........";
    cases.push_back({"foreign", std::vector<char>(text.begin(), text.end()), "not a Zarn table"});
    cases.push_back({"another table's file", readFile(smallTables().all + "/KRK.w.ztb"), "another table"});
    std::vector<char> header = original;
    header[20] ^= 1;  // inside the signature
    cases.push_back({"header changed", header, "damaged header"});
    // Read the ordinary way, a pipe nobody writes would stop the engine for good.
    cases.push_back({"a named pipe", {}, "not a regular file", Kind::Pipe});
    cases.push_back({"a folder", {}, "not a regular file", Kind::Folder});

    const int kqk = tableOf("KQK");
    alarm(120);  // a registration that waits fails the run instead of stalling it
    for (const Case& c : cases) {
        char folderTemplate[] = "/tmp/zarn-tb-bad-XXXXXX";
        ASSERT_NE(mkdtemp(folderTemplate), nullptr);
        const std::string folder = folderTemplate;
        const std::string refused = folder + "/KQK.w.ztb";
        if (c.kind == Kind::Pipe)
            ASSERT_EQ(mkfifo(refused.c_str(), 0644), 0);
        else if (c.kind == Kind::Folder)
            ASSERT_EQ(mkdir(refused.c_str(), 0755), 0);
        else
            writeFile(refused, c.bytes);
        std::filesystem::copy_file(smallTables().all + "/KQK.b.ztb", folder + "/KQK.b.ztb");
        std::vector<std::string> messages;
        EXPECT_EQ(kitInitialise(folder.c_str(), &messages), 3) << c.what;
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_NE(messages[0].find(folder + "/KQK.w.ztb"), std::string::npos) << messages[0];
        EXPECT_NE(messages[0].find(c.reason), std::string::npos) << c.what << ": " << messages[0];
        // The refused side is unavailable, the other side still answers.
        EXPECT_FALSE(kitTableAvailable(kqk, 0)) << c.what;
        EXPECT_TRUE(kitTableAvailable(kqk, 1)) << c.what;
        TablebaseResult result;
        EXPECT_FALSE(kitProbe(kqk, 0, 0, &result)) << c.what;
        std::filesystem::remove_all(folder);
    }
    alarm(0);
    kitInitialise("", nullptr);
}

// A table counts only with both sides to move; a lone half still answers
// the probes of its own side.
TEST(KitFiles, ATableCountsOnlyWithBothHalves) {
    ASSERT_TRUE(smallTables().ok);
    const struct {
        const char* what;
        std::vector<const char*> files;
        int count;
    } cases[] = {
        {"both halves", {"KQK.w.ztb", "KQK.b.ztb"}, 1},
        {"the first side alone", {"KQK.w.ztb"}, 0},
        {"the second side alone", {"KQK.b.ztb"}, 0},
        {"a whole table and a lone half", {"KQK.w.ztb", "KQK.b.ztb", "KRK.w.ztb"}, 1},
        {"two whole tables", {"KQK.w.ztb", "KQK.b.ztb", "KRK.w.ztb", "KRK.b.ztb"}, 2},
    };
    for (const auto& c : cases) {
        ScratchFolder folder("zarn-tb-halves");
        ASSERT_FALSE(folder.path.empty());
        for (const char* name : c.files)
            std::filesystem::copy_file(smallTables().all + "/" + name, folder.path + "/" + name);
        EXPECT_EQ(kitInitialise(folder.path.c_str(), nullptr), 3) << c.what;
        EXPECT_EQ(kitTableCount(), c.count) << c.what;
    }
    kitInitialise("", nullptr);
}

// ------------------------------------------------------------ concurrency

// Eight threads probe the same entries through a cache far smaller than the
// tables, so that slots are refilled under readers all the time; every
// answer must equal the one read straight from the files.
TEST(KitThreads, EightThreadsProbingAtOnceAgreeWithDirectReads) {
    ASSERT_TRUE(smallTables().ok);
    ASSERT_EQ(kitInitialise(smallTables().all.c_str(), nullptr), 4);
    struct Entry {
        int table, side;
        std::uint64_t index;
        bool found;
        TablebaseResult result;
    };
    const int tables[] = {tableOf("KQKR"), tableOf("KQK"), tableOf("KRK")};
    const std::uint64_t sizes[] = {2310144, 36096, 36096};
    std::mt19937_64 random(7);
    std::vector<Entry> entries;
    kitSetCache(nullptr, 0);
    for (int i = 0; i < 30000; ++i) {
        const int t = int(random() % 3);
        Entry e{tables[t], int(random() % 2), random() % sizes[t], false, {}};
        e.found = kitProbe(e.table, e.side, e.index, &e.result);
        entries.push_back(e);
    }
    std::vector<unsigned char> block(16 * (4096 + 8));
    kitSetCache(block.data(), block.size());
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 4; ++round)
                for (std::size_t k = 0; k < entries.size(); ++k) {
                    const Entry& e = entries[(k * (2 * t + 1) + std::size_t(round) * 977) % entries.size()];
                    TablebaseResult result{};
                    const bool found = kitProbe(e.table, e.side, e.index, &result);
                    if (found != e.found || (found && result != e.result)) wrong++;
                }
        });
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
    kitSetCache(nullptr, 0);
    kitInitialise("", nullptr);
}

}  // namespace
