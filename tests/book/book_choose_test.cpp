// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing a book move on hand-made books: which moves are candidates,
// their weights (shown by the "bk" listing), the skip counts lowered in the
// file, the reduction of rare moves, the draw, and the output per protocol.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "book/book.h"
#include "book/book_file.h"
#include "common/settings.h"
#include "tests/book/book_fixture.h"
#include "tests/platform/captured_output.h"

namespace {

using namespace bookfixture;

int fixedRandom = 0;
int nextRandom() { return fixedRandom; }

class BookChooseTest : public ::testing::Test {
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
    void open(const std::vector<Row>& rows) {
        bytes = sectionOf(rows);
        writeBytes(path(), bytes);
        bookClose();
        bookOpenPath(path().c_str());
        ASSERT_TRUE(bookIsOpen());
    }
    std::string path() const { return folder.file("ZarnBook.bin"); }
    // The "bk" listing of `pos` (section 0).
    std::string listing(BookGame game = {}) {
        CapturedOutput output;
        bookChooseMove(*pos, 0, BookMode::List, game);
        return output.take();
    }
    Move choose(std::string* printed = nullptr, BookGame game = {}) {
        CapturedOutput output;
        const Move move = bookChooseMove(*pos, 0, BookMode::Play, game);
        if (printed) *printed = output.take();
        return move;
    }
    static std::string san(const Position& p, Move move) { return move ? moveToSan(p, move) : "none"; }

    Folder folder;
    Bytes bytes;
    std::unique_ptr<Position> pos;
    std::uint32_t savedFlags = 0;
    int (*savedRandom)() = nullptr;
};

// Three candidates whose weights exercise every term:
//   e4:  wl 200, w1 (200+200)*120/704 = 68, 100*360/100 = 360  -> 428
//   d4:  wl -200, w1 0, learn 400 alone: w2 160, scaled 10/20 -> 80, 180 -> 260
//   Nf3: wl 500, w1 119 scaled 10/20 -> 59, 36 -> 95; learn -1000:
//        a = 95 * -1000 / 1200 = -79, scaled 4/20 -> -15            -> 80
const std::vector<Row> threeMoves = {
    {.line = "e4", .frequency = 100, .winLoss = 20},
    {.line = "d4", .frequency = 50, .winLoss = -10, .learned = 4, .learnFreq = 10},
    {.line = "Nf3", .frequency = 10, .winLoss = 5, .learned = -4, .learnFreq = 4},
};

TEST_F(BookChooseTest, ListingShowsTheWeightsOfTheFormulaHighestFirst) {
    open(threeMoves);
    EXPECT_EQ(listing(),
              " Move\t[Weight, Frequency, Win/Loss, Learned/LearnFreq]\n"
              " e4\t[428, 100, 20, 0/0]\n d4\t[260, 50, -10, 4/10]\n Nf3\t[80, 10, 5, -4/4]\n \n\n");
}

TEST_F(BookChooseTest, CandidatesNeedFiveGamesOrAScore) {
    // e4 (4 games) never; d4 (5 games) and c4 (1 game, scored) are.
    // d4: 360; c4: 5 games' share 72 plus the full score term 120 -> 192.
    open({{.line = "e4", .frequency = 4, .winLoss = 4},
          {.line = "d4", .frequency = 5},
          {.line = "c4", .frequency = 1, .flags = BookScoreValid, .bookScore = 10}});
    std::string printed;
    choose(&printed);
    EXPECT_EQ(printed, "0 0 0 0 book ( d4 c4 )\n");
    EXPECT_EQ(listing(),
              " Move\t[Weight, Frequency, Win/Loss, Learned/LearnFreq]\n"
              " d4\t[360, 5, 0, 0/0]\n c4\t[192, 1, 0, 0/0]\n \n\n");
}

TEST_F(BookChooseTest, TheDrawFollowsTheWeights) {
    open(threeMoves);
    // total 768: r = rand * 768 / 32767; e4 takes r < 428, d4 r < 688, Nf3 r < 768.
    const struct {
        int random;
        const char* move;
    } cases[] = {
        {0, "e4"}, {18260, "e4"}, {18261, "d4"}, {29353, "d4"}, {29354, "Nf3"}, {32766, "Nf3"}, {32767, "none"},
    };
    for (const auto& c : cases) {
        fixedRandom = c.random;
        EXPECT_EQ(san(*pos, choose()), c.move) << "rand() = " << c.random;
    }
}

TEST_F(BookChooseTest, NoMoveWhenEveryWeightIsZero) {
    open({{.line = "e4", .frequency = 50, .flags = BookNeverPlay}, {.line = "d4", .frequency = 5, .skipCount = 1}});
    std::string printed;
    EXPECT_EQ(choose(&printed), 0u);
    EXPECT_EQ(printed, "0 0 0 0 book ( e4 d4 )\n");
}

TEST_F(BookChooseTest, ASkipCountPassesTheMoveOverAndGoesDownInTheFile) {
    open({{.line = "e4", .frequency = 100, .skipCount = 3}, {.line = "d4", .frequency = 50}});
    const long at = offsetOf(bytes, "e4");
    ASSERT_GT(at, 0);
    for (int left = 2; left >= 0; --left) {
        EXPECT_EQ(san(*pos, choose()), "d4");
        const Bytes now = readBytes(path());
        EXPECT_EQ(entryAt(now, at).skipCount, left);
        // Nothing else of the file changes.
        Bytes expected = bytes;
        expected[at + SkipCountOffset] = std::uint8_t(left);
        EXPECT_EQ(now, expected);
    }
    EXPECT_EQ(san(*pos, choose()), "e4");  // weights 360 and 180: rand() 0 takes the first
}

TEST_F(BookChooseTest, RareMovesGetAnEighthUnlessTheGameBeganFromAFen) {
    const struct {
        const char* name;
        std::vector<Row> rows;
        std::string before;  // moves played before the book is asked
        bool fromSetUp;
        const char* listed;
    } cases[] = {
        {"white to move: 100 < 1000 / 8 and no wins: 36 >> 3",
         {{.line = "e4", .frequency = 1000}, {.line = "d4", .frequency = 100}}, "", false,
         " e4\t[360, 1000, 0, 0/0]\n d4\t[4, 100, 0, 0/0]\n \n"},
        {"the same from a set-up position",
         {{.line = "e4", .frequency = 1000}, {.line = "d4", .frequency = 100}}, "", true,
         " e4\t[360, 1000, 0, 0/0]\n d4\t[36, 100, 0, 0/0]\n \n"},
        {"black to move: v = 100 * 5 / 100 = 5, so 100 < 1000 / 16 is needed",
         {{.line = "e4 e5", .frequency = 1000}, {.line = "e4 c5", .frequency = 100}}, "e4", false,
         " e5\t[360, 1000, 0, 0/0]\n c5\t[36, 100, 0, 0/0]\n \n"},
        {"black to move: 50 < 62, nothing learned",
         {{.line = "e4 e5", .frequency = 1000}, {.line = "e4 c5", .frequency = 50}}, "e4", false,
         " e5\t[360, 1000, 0, 0/0]\n c5\t[2, 50, 0, 0/0]\n \n"},
        {"a single candidate keeps its weight", {{.line = "d4", .frequency = 10}}, "", false,
         " d4\t[360, 10, 0, 0/0]\n \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.rows);
        playLine(*pos, c.before);
        EXPECT_EQ(listing(BookGame{c.fromSetUp, false}),
                  std::string(" Move\t[Weight, Frequency, Win/Loss, Learned/LearnFreq]\n") + c.listed + "\n");
    }
}

// The draw divides by 32767: the generator must stay within 0..32767 (the
// library's RAND_MAX is often far larger), and reach its upper half.
TEST_F(BookChooseTest, TheLibraryGeneratorIsScaledToFifteenBits) {
    int largest = 0;
    for (int i = 0; i < 2000; ++i) {
        const int r = savedRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 32767);
        largest = std::max(largest, r);
    }
    EXPECT_GT(largest, 16383);
}

TEST_F(BookChooseTest, UciChoosesSilently) {
    open(threeMoves);
    settings.optionFlags = FlagUci;
    std::string printed = "unset";
    EXPECT_EQ(san(*pos, choose(&printed)), "e4");
    EXPECT_EQ(printed, "");
}

// The book holds standard chess: a Chess960 game from the same squares
// gets no move and no listing, whether or not its key is one the book holds.
TEST_F(BookChooseTest, AChess960GameGetsNothing) {
    open({{.line = "e4", .frequency = 100}, {.line = "e4 e5", .frequency = 100}});
    for (const char* before : {"", "e4"}) {
        SCOPED_TRACE(before);
        playLine(*pos, before);
        EXPECT_NE(choose(), 0u);
        playLine(*pos, before, true);
        std::string printed = "unset";
        EXPECT_EQ(choose(&printed), 0u);
        EXPECT_EQ(printed, "");
        EXPECT_EQ(listing(), "");
    }
}

TEST_F(BookChooseTest, NoBookOrNoSectionGivesNothing) {
    bookClose();
    EXPECT_EQ(choose(), 0u);
    open(threeMoves);
    CapturedOutput output;
    EXPECT_EQ(bookChooseMove(*pos, 1, BookMode::Play, {}), 0u);
    EXPECT_EQ(output.take(), "");
}

}  // namespace
