// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "search/quiesce.h"
#include "search/root.h"
#include "search_setup.h"
#include "shell/search_lines.h"
#include "tests/platform/captured_output.h"

namespace {

// Each test starts from a root fixture on the start position with fixed counters: 12345 nodes and
// a selective depth of 20. The expected strings show search depths printed at a quarter of their
// value, so depth 12 prints as 3 and selDepth 20 as 5. Each test picks the protocol and whether
// lines are posted through settings.optionFlags before printing.
class OutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareSearchTests();
        f = std::make_unique<RootFixture>(StartFen);
        f->rs->totalNodes = 12345;
        f->th->selDepth = 20;
        // With no tablebases the score passed in is printed as it is; TablebaseDrawPrintsZero uses
        // DrawnTablebaseRoot to override it.
        f->rs->context.tbMaxPieces = NoTablebases;
        // The start time is now, so elapsed time and speed stay small but vary between runs;
        // masked() hides them.
        f->rs->startMs = gameClockMs();
        f->rs->reporter = protocolReporter(theGame);
    }

    void setFen(const char* fen) {
        setPositionFromFenOn(f->th->pos, fen);
        resetMoveStack(f->th->list);
    }
    // Each coordinate is parsed against the unchanged root position, and the parse result is not
    // checked. pv[0] and pvLength[0] form the root line that the reporter prints.
    void setLine(std::initializer_list<const char*> moves) {
        int n = 0;
        for (const char* text : moves) {
            Move parsed = 0;
            parseCoordMove(f->th->pos, text, &parsed);
            f->th->pv[0][n++] = parsed & MoveIdentity;  // flags are rebuilt when printed
        }
        f->th->pvLength[0] = n;
    }
    // The line with the digits after each label replaced by "#": elapsed
    // time and speed vary from run to run.
    static std::string masked(std::string line, std::initializer_list<const char*> labels) {
        // Worked example: with labels " time " and " nps ", the text "time 15 nodes 9 nps 600"
        // becomes "time # nodes 9 nps #". A missing label is skipped, and a label followed by no
        // digits still gets "#" inserted after it.
        for (const char* label : labels) {
            std::size_t at = line.find(label);
            if (at == std::string::npos) continue;
            at += std::strlen(label);
            std::size_t end = at;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
            line.replace(at, end - at, "#");
        }
        return line;
    }
    // Captures what the call prints. A depth below 1 takes the ponder-hit path, which reprints the
    // line kept from the last best-line report instead of reporting a new one.
    std::string printed(int depth, int score) {
        CapturedOutput output;
        if (depth < 1)
            reportPonderHit(*f->rs);
        else
            reportBestLine(*f->rs, depth, score);
        return output.take();
    }

    static constexpr const char* StartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    std::unique_ptr<RootFixture> f;
};

// Scores from 29995 to 30000 and their negatives are mate distances. Positive scores give moves to
// mate as (30000 - score + 1) / 2, so 29997 gives 2. Negative scores give -(30000 + score) / 2, so
// -29996 gives -2 and -30000 gives 0. A score of 29000 is still reported as centipawns.
TEST_F(OutputTest, UciScoreKinds) {
    struct Case { int score; const char* kind; int value; };
    const Case cases[] = {
        {31, "cp", 31},       {-250, "cp", -250},   {29000, "cp", 29000}, {-29000, "cp", -29000},
        {29999, "mate", 1},   {29997, "mate", 2},   {29995, "mate", 3},   {-29998, "mate", -1},
        {-29996, "mate", -2}, {-30000, "mate", 0},
    };
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_STREQ(uciScoreKind(c.score, &value), c.kind) << c.score;
        EXPECT_EQ(value, c.value) << c.score;
    }
}

// Depth 12 prints as depth 3. The second print shows that 29997 becomes "mate 2" on the same line
// format.
TEST_F(OutputTest, UciThinkingLine) {
    settings.optionFlags = FlagUci | FlagPost;
    setLine({"e2e4", "e7e5", "g1f3"});
    std::string out = printed(12, 31);
    EXPECT_EQ(masked(out, {" time ", " nps "}),
              "info score cp 31 depth 3 seldepth 5 time # nodes 12345 nps # tbhits 0 pv e2e4 e7e5 g1f3\n");
    out = printed(12, 29997);
    EXPECT_NE(out.find("info score mate 2 depth 3 "), std::string::npos) << out;
}

// Only the fixed-width depth and score columns and the node and move columns are compared. The six
// characters of centiseconds between them depend on the clock.
TEST_F(OutputTest, XboardThinkingLineInSanWithChecks) {
    settings.optionFlags = FlagXboard | FlagPost;
    setLine({"e2e4", "e7e5", "g1f3"});
    std::string out = printed(12, 31);
    // Depth, score, centiseconds (six wide), nodes, two blanks, the moves.
    ASSERT_EQ(out.size(), std::string(" 3    31      0 12345   e4 e5 Nf3\n").size()) << out;
    EXPECT_EQ(out.substr(0, 9), " 3    31 ") << out;
    EXPECT_EQ(out.substr(15), " 12345   e4 e5 Nf3\n") << out;
    setFen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    setLine({"a1a8"});
    out = printed(4, 500);
    // A checking move gets the "+" suffix in the SAN line.
    EXPECT_NE(out.find("  Ra8+\n"), std::string::npos) << out;
}

// Without FlagPost nothing is printed, but the score and depth are still kept. The later
// ponder-hit reprint with post on shows score 12 at depth 2 from the silent call.
TEST_F(OutputTest, NothingWithoutPostButTheLineIsKeptForTheReprint) {
    settings.optionFlags = FlagUci;
    setLine({"d2d4"});
    EXPECT_EQ(printed(8, 12), "");
    settings.optionFlags = FlagUci | FlagPost;
    std::string again = printed(0, 0);
    EXPECT_NE(again.find("info score cp 12 depth 2 "), std::string::npos) << again;
    EXPECT_NE(again.find(" pv d2d4\n"), std::string::npos) << again;
}

// The second e2e4 cannot be played with black to move, so the line is cut after one move. The
// check also leaves the thread back at ply 0.
TEST_F(OutputTest, LineIsCutAtAMoveThatCannotBePlayed) {
    settings.optionFlags = FlagUci | FlagPost;
    setLine({"e2e4", "e2e4", "g1f3"});
    std::string out = printed(12, 0);
    EXPECT_NE(out.find(" pv e2e4\n"), std::string::npos) << out;
    EXPECT_EQ(f->th->pvLength[0], 1);
    EXPECT_EQ(f->th->ply, 0);
}

TEST_F(OutputTest, LineIsExtendedFromTheTable) {
    settings.optionFlags = FlagUci | FlagPost;
    // Store b8c6 for the position after 1. e4 e5 2. Nf3.
    ASSERT_TRUE(playMoves(*f->th, {"e2e4", "e7e5", "g1f3"}));
    Move reply = findMove(f->th->pos, "b8c6");
    // The entry is stored for the position reached by playMoves. setFen then returns the thread to
    // the start, because setLine parses from the root.
    ttStoreExact(f->th->pos, 8, reply, 0);
    setFen(StartFen);
    setLine({"e2e4", "e7e5", "g1f3"});
    std::string out = printed(12, 0);  // three plies displayed: no room to extend
    EXPECT_NE(out.find(" pv e2e4 e7e5 g1f3\n"), std::string::npos) << out;
    out = printed(20, 0);
    EXPECT_NE(out.find(" pv e2e4 e7e5 g1f3 b8c6\n"), std::string::npos) << out;
    EXPECT_EQ(f->th->pvLength[0], 4);
    EXPECT_TRUE(lineIsLegal(f->th->pos, f->th->pv[0], f->th->pvLength[0]));
}

// The line is checked by generating moves above the root list, in slots
// whose old scores the quiescence search still reads: building the line, in
// either protocol and with or without post, leaves every slot and list bound
// as it was.
TEST_F(OutputTest, ThinkingLineLeavesTheMoveListsAlone) {
    SearchThread& th = *f->th;
    genAllOrEvasions(th.pos, th.list, 0, Promotions::NoBishop);  // the root list
    for (const std::uint32_t flags : {FlagUci, FlagUci | FlagPost, FlagXboard | FlagPost}) {
        settings.optionFlags = flags;
        // Gives each slot above the root list a move and score unique to that slot, so any
        // overwrite during printing shows as a mismatch.
        for (int i = th.list.first[1]; i < MoveListSlots; ++i) th.list.entry[i] = {Move(i), U32(7 * i)};
        const std::int32_t firstMoves[3] = {th.list.first[0], th.list.first[1], th.list.first[2]};
        setLine({"e2e4", "e7e5", "g1f3", "b8c6"});
        printed(20, 0);
        for (int i = th.list.first[1]; i < MoveListSlots; ++i) {
            ASSERT_EQ(th.list.entry[i].move, Move(i)) << "slot " << i;
            ASSERT_EQ(th.list.entry[i].score, U32(7 * i)) << "slot " << i;
        }
        EXPECT_EQ(th.list.first[0], firstMoves[0]);
        EXPECT_EQ(th.list.first[1], firstMoves[1]);
        EXPECT_EQ(th.list.first[2], firstMoves[2]);
        EXPECT_EQ(th.pvLength[0], 4);
    }
}

// With a drawn tablebase root, the score 150 passed in is printed as 0.
TEST_F(OutputTest, TablebaseDrawPrintsZero) {
    settings.optionFlags = FlagUci | FlagPost;
    f->rs->context.tbMaxPieces = DrawnTablebaseRoot;
    setLine({"e2e4"});
    EXPECT_NE(printed(8, 150).find("info score cp 0 "), std::string::npos);
}

// With no moves, the line still ends in "pv" followed by the newline.
TEST_F(OutputTest, EmptyLinePrintsTheHeaderAlone) {
    settings.optionFlags = FlagUci | FlagPost;
    f->th->pvLength[0] = 0;
    std::string out = printed(8, 5);
    EXPECT_EQ(masked(out, {" time ", " nps "}), "info score cp 5 depth 2 seldepth 5 time # nodes 12345 nps # tbhits 0 pv\n");
}

TEST_F(OutputTest, ProgressLines) {
    CapturedOutput output;
    settings.optionFlags = FlagUci | FlagPost;
    f->rs->totalNodes = 777;
    reportIterationStart(*f->rs, 4);
    reportCurrentMove(*f->rs, makeMoveWord(12, 28), 3);
    EXPECT_EQ(output.take(),
              "info depth 4 seldepth 4\ninfo currmove e2e4 currmovenumber 3 nodes 777\n");
}

// The third line's depth of -1 ends the block, and the second line's zero move ends its moves
// after d2d4. Speed is nodes * 1000 / timeMs = 100000 * 1000 / 2000 = 50000. Score 29997 prints as
// mate 2.
TEST_F(OutputTest, MultiPvBlockStopsAtTheFirstEmptyLine) {
    settings.optionFlags = FlagUci | FlagPost;
    f->limits.options.multiPv = 3;
    MultiPvLine first = {};
    first.moves[0] = makeMoveWord(12, 28);
    first.moves[1] = makeMoveWord(52, 36);
    first.score = 40;
    first.depth = 12;
    first.selDepth = 24;
    first.timeMs = 2000;
    first.nodes = 100000;
    MultiPvLine second = first;
    second.moves[0] = makeMoveWord(11, 27);
    second.moves[1] = 0;
    second.score = 29997;
    f->rs->multiPvLines[0] = first;
    f->rs->multiPvLines[1] = second;
    f->rs->multiPvLines[2].depth = -1;
    CapturedOutput output;
    reportMultiPv(*f->rs);
    EXPECT_EQ(output.take(),
              "info multipv 1 score cp 40 depth 3 seldepth 6 time 2000 nodes 100000 nps 50000 tbhits 0 pv e2e4 e7e5\n"
              "info multipv 2 score mate 2 depth 3 seldepth 6 time 2000 nodes 100000 nps 50000 tbhits 0 pv d2d4\n");
}

}  // namespace
