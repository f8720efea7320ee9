// SPDX-License-Identifier: GPL-3.0-or-later
// Move-generation counts of the generators with make/unmake against the known
// counts of the perft data file. Entries above PerftNodeLimit are left to
// `zarn-perft --epd`.
#include <cstdio>

#include "common/settings.h"
#include "tests/board/fixtures.h"
#include "tools/perft.h"

using namespace board_test;

namespace {

// Entries whose expected count is above this are skipped here, which keeps the test fast; the rest
// of the file must still supply more than 300 checked entries.
constexpr U64 PerftNodeLimit = 2000000;

class Perft : public ::testing::Test {};

// The FEN is set up once per line, and every depth of that line runs on the same record, so
// make/unmake inside perftCount must restore it exactly between entries.
TEST_F(Perft, CountsOfThePerftFile) {
    std::FILE* f = std::fopen(ZARN_DATA_DIR "/perft.epd", "r");
    ASSERT_NE(f, nullptr);
    auto pos = newPosition();
    auto list = newMoveStack();
    char line[1024];
    int checked = 0;
    while (std::fgets(line, sizeof line, f)) {
        PerftEpdLine epd;
        const EpdRead read = readPerftEpdLine(line, epd);
        if (read == EpdRead::Blank) continue;
        ASSERT_EQ(read, EpdRead::Ok) << line;
        ASSERT_TRUE(setPositionFromFenOn(*pos, epd.fen)) << epd.fen;
        for (int i = 0; i < epd.entryCount; ++i) {
            const PerftExpectation& e = epd.entries[i];
            if (e.count > PerftNodeLimit) continue;
            EXPECT_EQ(perftCount(*pos, *list, 0, e.depth), e.count) << epd.fen << " depth " << e.depth;
            ++checked;
        }
        // These checks run after all of a line's depths, so a consistent record with historyPly
        // back at 0 shows that every make was undone.
        EXPECT_TRUE(isConsistent(*pos)) << epd.fen;
        EXPECT_EQ(pos->historyPly, 0);
    }
    std::fclose(f);
    // Fails if the file was cut short or if the node limit skipped nearly every entry.
    EXPECT_GT(checked, 300);
}

TEST_F(Perft, CountsEveryPromotionPiece) {
    // The a7 pawn gives four promotions on a8, and the a1 king has three moves (a2, b1, b2), so
    // depth 1 counts 4 + 3 = 7.
    auto pos = positionFromFen("8/P6k/8/8/8/8/8/K7 w - -");
    auto list = newMoveStack();
    EXPECT_EQ(perftCount(*pos, *list, 0, 1), 4u + 3u);
}

TEST(PerftEpd, ReadsEntriesAndRejectsMalformedLines) {
    PerftEpdLine epd;
    ASSERT_EQ(readPerftEpdLine("4k3/8/8/8/8/8/8/4K2R w K - 0 1 ;D1 15 ;D2 66\n", epd), EpdRead::Ok);
    EXPECT_STREQ(epd.fen, "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    ASSERT_EQ(epd.entryCount, 2);
    EXPECT_EQ(epd.entries[0].depth, 1);
    EXPECT_EQ(epd.entries[0].count, 15u);
    EXPECT_EQ(epd.entries[1].depth, 2);
    EXPECT_EQ(epd.entries[1].count, 66u);

    ASSERT_EQ(readPerftEpdLine("8/8/8/8/8/8/8/K6k w - -", epd), EpdRead::Ok);
    EXPECT_EQ(epd.entryCount, 0);

    // A line starting with '#' reads as Blank even when it carries a ;D entry.
    const char* blank[] = {"", "\n", "   \r\n", "# comment ;D1 2"};
    for (const char* line : blank) EXPECT_EQ(readPerftEpdLine(line, epd), EpdRead::Blank) << line;

    // A 500-character FEN is expected to be refused, not truncated.
    const std::string longFen(500, '8');
    const std::string longLine = longFen + " ;D1 1";
    const char* malformed[] = {
        ";D1 20",                       // no FEN
        "8/8/8/8/8/8/8/K6k w ;D 20",    // no depth
        "8/8/8/8/8/8/8/K6k w ;D0 1",    // depth out of range
        "8/8/8/8/8/8/8/K6k w ;D99 1",
        "8/8/8/8/8/8/8/K6k w ;D1",      // no count
        "8/8/8/8/8/8/8/K6k w ;D1 x",
        "8/8/8/8/8/8/8/K6k w ;P1 3",
        "8/8/8/8/8/8/8/K6k w ;D1 3 junk",
        longLine.c_str(),
    };
    // Each line must be Malformed rather than Blank, so the file test asserts on it instead of
    // skipping it.
    for (const char* line : malformed) EXPECT_EQ(readPerftEpdLine(line, epd), EpdRead::Malformed) << line;
}

}  // namespace
