// SPDX-License-Identifier: GPL-3.0-or-later
// Game control and the two protocol handlers, driven the way the main loop
// drives them: a handler records a request, the main loop's steps carry it
// out. Output is captured and compared line for line.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/notation.h"
#include "book/book.h"
#include "shell/game.h"
#include "common/settings.h"
#include "search/tt.h"
#include "shell/app.h"
#include "shell/clock_words.h"
#include "shell/config.h"
#include "shell/dispatch.h"
#include "shell/engine_name.h"
#include "shell/game_control.h"
#include "shell/uci.h"
#include "shell/xboard.h"
#include "tests/platform/captured_output.h"

namespace {

// Each test starts from default settings, the engine's plain name, an 8 MB table and a fresh game
// from initApp. The settings are reset again afterwards, so flags one test sets do not reach the
// next.
class GameControlTest : public ::testing::Test {
protected:
    // Settings go back to defaults before the table size is chosen, and freeAll runs before
    // initApp. If initApp does not return 1, ASSERT_EQ ends the test before any command is sent.
    void SetUp() override {
        setDefaultSettings();
        setEngineName(nullptr);
        settings.ttMask = ttMaskForMegabytes(8);
        freeAll();
        ASSERT_EQ(initApp(theGame), 1);
        // No book of the working directory plays for the searches here.
        bookClose();
        // Not analysing, not searching, and with the search event at Read: the idle state the
        // handlers see between lines. The ponder and "?" tests change these fields by hand.
        theGame.analysing = 0;
        theGame.control.searching = false;
        theGame.control.searchEvent = SearchEvent::Read;
    }
    // Undoes what a test changed by assignment rather than by command, such as option flags or the
    // table.
    void TearDown() override {
        freeAll();
        setDefaultSettings();
    }

    // One protocol line, as dispatch hands it over: first word lower-cased.
    static void send(bool uci, const char* line) {
        // The word is cut out in place with a NUL, so the line is first copied into a writable
        // string local to send.
        std::string copy(line);
        char* rest = copy.data();
        while (*rest == ' ') ++rest;
        char* word = rest;
        while (*rest && *rest != ' ') ++rest;
        // The first space after the word becomes its terminator and rest moves past it: "level 40
        // 5 0" gives the word "level" and the rest "40 5 0". A line of one word leaves rest at the
        // empty end.
        if (*rest) *rest++ = '\0';
        // Only the first word is lower-cased, as dispatch does; the rest reaches the handler
        // exactly as typed.
        for (char* c = word; *c; ++c) *c = char(std::tolower(*c));
        // Cleared before each line, so that after send a test can tell whether this line recorded
        // a request.
        theGame.control.pendingCommand = CommandNone;
        if (uci)
            uciCommand(theGame, word, rest);
        else
            xboardCommand(theGame, word, rest);
    }
    // The main loop's steps after a line.
    static void mainLoopSteps() {
        // The pending move is applied before the pending command runs. Both request fields are
        // then cleared, so the next line starts with no request.
        applyPendingMove(theGame);
        runPendingCommand(theGame);
        theGame.control.pendingCommand = CommandNone;
        theGame.control.commandArgument[0] = '\0';
    }
    static std::string xboard(const char* line) {
        // The capture opens before send, so the returned text holds both what the handler prints
        // at once and what the main loop's steps print.
        CapturedOutput output;
        send(false, line);
        mainLoopSteps();
        return output.take();
    }
    static std::string uci(const char* line) {
        // As xboard, but the line goes to the UCI handler.
        CapturedOutput output;
        send(true, line);
        mainLoopSteps();
        return output.take();
    }
};

// ------------------------------------------------------------- clock words

TEST(ClockWords, ReadsBaseTimesIncrementsAndDepths) {
    // From the cases: the base time is whole minutes plus seconds after a colon, so "2:05" is 125
    // s = 12500 cs and "1.25" is one minute, 6000. The increment is the leading number in seconds,
    // so "2:05" gives 200 cs and "1.25" gives 125. The depth is that number's whole part. Reading
    // stops at the first character that fits none of these, as "2x.5" shows.
    struct Case {
        const char* text;
        std::int32_t baseTime, increment, depth;
    } cases[] = {
        {"5", 30000, 500, 5},    {"0:30", 3000, 0, 0},     {"2:05", 12500, 200, 2},
        {"0.5", 0, 50, 0},        {"1.25", 6000, 125, 1},   {"100", 600000, 10000, 60},
        {"0:02.5", 250, 0, 0},    {"1:00.25", 6025, 100, 1}, {".75", 0, 75, 0},
        {"-0.5", 0, 0, 0},        {"2x.5", 12000, 200, 2},
        {"-3", 0, 0, 0},          {"x", 0, 0, 0},
        // Clocks saturate at MaxClockCentiseconds, however long the word.
        {"1000000", MaxClockCentiseconds, MaxClockCentiseconds, 60},
        {"99999999999999999999", MaxClockCentiseconds, MaxClockCentiseconds, 60},
        {"99999999:99999999", MaxClockCentiseconds, MaxClockCentiseconds, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readBaseTime(c.text), c.baseTime) << c.text;
        EXPECT_EQ(readIncrement(c.text), c.increment) << c.text;
        EXPECT_EQ(readDepthLimit(c.text), c.depth) << c.text;
    }
    // Depths beyond the limit are the deepest search, never wrapped to a
    // shallow or negative one.
    EXPECT_EQ(readDepthLimit("65537"), 60);
    EXPECT_EQ(readDepthLimit("70000"), 60);
    // A negative depth reads as 0, the same as a word that holds no number.
    EXPECT_EQ(readDepthLimit("-99999999999"), 0);
}

// Seconds keep two decimal places, so "1.259" gives 125 cs. Milliseconds are divided by 10 with
// the rest dropped, so 5 ms is 0 cs. Centiseconds and move counts take the whole part. Every
// reader gives 0 for a negative word and its maximum for an overlong one.
TEST(ClockWords, ClocksAndMoveCountsSaturate) {
    struct Case {
        const char* text;
        std::int32_t seconds, milliseconds, centiseconds, moves;
    } cases[] = {
        {"5", 500, 0, 5, 5},
        {"2500", 250000, 250, 2500, 2500},
        // Seconds may have a fraction; the other units are whole numbers.
        {"0.5", 50, 0, 0, 0},
        {"1.259", 125, 0, 1, 1},
        {"-5000", 0, 0, 0, 0},  // a clock below 0 has run out
        {"99999999999", MaxClockCentiseconds, MaxClockCentiseconds, MaxClockCentiseconds, MaxMovesPerControl},
        {"-99999999999", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(secondsToCentiseconds(c.text), c.seconds) << c.text;
        EXPECT_EQ(millisecondsToCentiseconds(c.text), c.milliseconds) << c.text;
        EXPECT_EQ(readCentiseconds(c.text), c.centiseconds) << c.text;
        EXPECT_EQ(readMovesPerControl(c.text), c.moves) << c.text;
    }
    // A clock that rounds to nothing still limits the search.
    EXPECT_EQ(clockLimit(0), 1);
    // A nonzero clock passes through unchanged; only 0 is raised, to 1.
    EXPECT_EQ(clockLimit(250), 250);
}

// ---------------------------------------------------------------- xboard

TEST_F(GameControlTest, LevelSetsTheControlAndBothClocks) {
    // In these cases the move time limit is twice the base over the moves per control, 2 × 30000 /
    // 40 = 1500 for "level 40 5 0". It is the whole base when the count is 0, and the saturated
    // case is held at 7200.
    struct Case {
        const char* line;
        std::int32_t moves, base, increment, limit;
    } cases[] = {
        {"level 40 5 0", 40, 30000, 0, 1500},
        {"level 0 5 3", 0, 30000, 300, 30000},
        {"level 40 0:30 0", 40, 3000, 0, 150},
        {"level 0 2 0.5", 0, 12000, 50, 12000},
        {"level 0 0:05 0.1", 0, 500, 10, 500},
        // No base time: the limit is never 0 (no limit), the clocks decide.
        {"level 0 0 1", 0, 0, 100, 1},
        {"level 99999999 99999999 99999999", MaxMovesPerControl, MaxClockCentiseconds, MaxClockCentiseconds, 7200},
    };
    for (const Case& c : cases) {
        // A valid level prints nothing, and every field checked below takes this line's values,
        // whatever the case before it set.
        EXPECT_EQ(xboard(c.line), "");
        EXPECT_EQ(theGame.clocks.movesPerControl, c.moves) << c.line;
        EXPECT_EQ(theGame.clocks.baseTime, c.base) << c.line;
        EXPECT_EQ(theGame.clocks.increment, c.increment) << c.line;
        EXPECT_EQ(theGame.clocks.moveTimeLimit, c.limit) << c.line;
        EXPECT_EQ(theGame.clocks.clock[White], c.base) << c.line;
        EXPECT_EQ(theGame.clocks.clock[Black], c.base) << c.line;
        // The depth limit stays at 60, the deepest search, under every clock control.
        EXPECT_EQ(theGame.clocks.maxDepth, 60);
    }
}

TEST_F(GameControlTest, LevelWithTooFewWordsChangesNothing) {
    // A valid control comes first, so the checks after the failed line can show that the moves and
    // base time were left as they were.
    xboard("level 40 5 0");
    EXPECT_EQ(xboard("level 40 5"), "ERROR (wrong number of parameters): level <nmoves> <min> <inc>\n");
    EXPECT_EQ(theGame.clocks.movesPerControl, 40);
    EXPECT_EQ(theGame.clocks.baseTime, 30000);
}

TEST_F(GameControlTest, DepthAndFixedTimeLimits) {
    // sd 100 is held at 60. The checks show that sd also leaves no move time limit and a White
    // clock of 0.
    xboard("sd 100");
    EXPECT_EQ(theGame.clocks.maxDepth, 60);
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 0);
    EXPECT_EQ(theGame.clocks.clock[White], 0);
    xboard("sd 7");
    EXPECT_EQ(theGame.clocks.maxDepth, 7);
    // st 0 gives a limit of 1 cs, not 0, which in these tests stands for no limit.
    xboard("st 0");
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 1);
    xboard("st 0.5");
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 50);
    EXPECT_EQ(theGame.clocks.clock[Black], 50);
    // st puts both clocks at the limit, clears the base time and undoes the depth of sd 7.
    xboard("st 5");
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 500);
    EXPECT_EQ(theGame.clocks.clock[White], 500);
    EXPECT_EQ(theGame.clocks.clock[Black], 500);
    EXPECT_EQ(theGame.clocks.maxDepth, 60);
    EXPECT_EQ(theGame.clocks.baseTime, 0);
}

// The lag is the engine's own clock minus the reported time: 1050 − 1000 = 50. A clock that gained
// gives 0, and a loss of 300 is held at 200. The engine's clock then takes the reported value.
TEST_F(GameControlTest, TimeMeasuresTheLagAgainstTheEnginesOwnClock) {
    struct Case {
        std::int32_t ownClock;
        const char* line;
        std::int32_t lag;
    } cases[] = {{1300, "time 1000", 200}, {900, "time 1000", 0}, {1050, "time 1000", 50}};
    for (const Case& c : cases) {
        // No moves per control, so the lag is not also held below the time of one move.
        theGame.clocks.movesPerControl = 0;
        theGame.control.engineColour = White;
        theGame.clocks.clock[White] = c.ownClock;
        xboard(c.line);
        EXPECT_EQ(theGame.clocks.lagEstimate, c.lag) << c.ownClock;
        EXPECT_EQ(theGame.clocks.clock[White], 1000);
    }
    // With moves per control the lag stays below the time of one move.
    xboard("level 40 0:40 0");  // 100 cs per move
    // level 40 0:40 0 makes the base 4000 cs, 100 cs per move. Black's clock is set because the
    // engine now plays Black.
    theGame.control.engineColour = Black;
    theGame.clocks.clock[Black] = 5000;
    xboard("time 4800");
    // The loss of 200 is above the 100 cs per move, so the lag is lowered to 100 − 20 = 80.
    EXPECT_EQ(theGame.clocks.lagEstimate, 80);
    // otim sets the clock of the engine's opponent, White here, and saturates like time.
    xboard("otim 777");
    EXPECT_EQ(theGame.clocks.clock[White], 777);
    xboard("otim 99999999999");
    EXPECT_EQ(theGame.clocks.clock[White], MaxClockCentiseconds);
    xboard("time -99999999999");  // run out
    // A reported time below zero leaves the engine's clock at 0, out of time.
    EXPECT_EQ(theGame.clocks.clock[Black], 0);
}

TEST_F(GameControlTest, TimeWithoutAnEngineColourSetsTheSideNotToMove) {
    theGame.control.engineColour = NoColour;
    // White is to move at the start, so with no engine colour "time" goes to Black and "otim" to
    // White.
    xboard("time 1234");
    EXPECT_EQ(theGame.clocks.clock[Black], 1234);
    xboard("otim 4321");
    EXPECT_EQ(theGame.clocks.clock[White], 4321);
}

// A "go" after clocks sent without a colour makes the engine the side to
// move: it gets the clock sent as "time", its opponent the one sent as
// "otim", as xboard sends them when the engine plays White, or takes a
// side out of force mode.
TEST_F(GameControlTest, TimeWithoutAnEngineColourThenGoSetsTheEnginesClock) {
    struct Case {
        const char* what;
        std::vector<const char*> lines;  // sent before "go"
        int engine;                      // the side the engine then plays
        int engineClock, opponentClock;  // centiseconds
    };
    const Case cases[] = {
        {"white from a new game", {"new", "level 0 5 0", "time 100", "otim 30000"}, White, 100, 30000},
        {"black out of force mode", {"new", "force", "e2e4", "time 700", "otim 900"}, Black, 700, 900},
        // Clocks sent before the opponent's move: the opponent moves, and the
        // engine answers with the clock it was sent.
        {"a move after the clocks", {"new", "force", "time 600", "otim 800"}, Black, 600, 800},
    };
    for (const Case& c : cases) {
        // Every case starts with "new", which resets the game the previous case left.
        for (const char* line : c.lines) xboard(line);
        // The third case answers a move instead of sending go. Force mode is switched off by hand,
        // so the move is answered while no colour is set.
        if (std::string(c.what) == "a move after the clocks") {
            theGame.control.forceMode = 0;
            xboard("e2e4");
        } else {
            xboard("go");
        }
        EXPECT_EQ(theGame.control.engineColour, c.engine) << c.what;
        EXPECT_EQ(theGame.clocks.clock[c.engine], c.engineClock) << c.what;
        // c.engine ^ 1 indexes the other side's clock.
        EXPECT_EQ(theGame.clocks.clock[c.engine ^ 1], c.opponentClock) << c.what;
        // The colour is cleared so the next case also sends its clocks with no engine colour.
        theGame.control.engineColour = NoColour;
    }
}

TEST_F(GameControlTest, PingIsAnsweredAtOnce) {
    // ping is answered while the line is handled, and the reply repeats its argument as given.
    EXPECT_EQ(xboard("ping 7"), "pong 7\n");
    // A bare ping still answers, with "pong " and a trailing space.
    EXPECT_EQ(xboard("ping"), "pong \n");
}

TEST_F(GameControlTest, MovesAreAppliedAndAnsweredByTheOtherSide) {
    // Outside force mode a move prints nothing, is played, and makes the engine take the side now
    // to move, Black.
    EXPECT_EQ(xboard("e2e4"), "");
    EXPECT_EQ(theGame.pos.historyPly, 1);
    EXPECT_EQ(theGame.control.engineColour, Black);
    // moveText keeps the move in short notation, e4 rather than e2e4.
    EXPECT_STREQ(theGame.moveText[0], "e4");
    // force drops the engine's colour, and moves sent after it are only played.
    xboard("force");
    EXPECT_EQ(theGame.control.engineColour, NoColour);
    EXPECT_EQ(xboard("e7e5"), "");
    EXPECT_EQ(theGame.control.engineColour, NoColour);
    EXPECT_EQ(theGame.pos.historyPly, 2);
}

TEST_F(GameControlTest, IllegalAndMalformedMovesLeaveThePosition) {
    const U64 key = theGame.pos.key;
    // Each refused word prints "Illegal move:" with the word as typed. e7e5 fails because White is
    // to move.
    EXPECT_EQ(xboard("e2e5"), "Illegal move: e2e5\n");
    EXPECT_EQ(xboard("e7e5"), "Illegal move: e7e5\n");
    // Words shaped like moves that name no move, and words that are no command.
    EXPECT_EQ(xboard("h8h9"), "Illegal move: h8h9\n");
    EXPECT_EQ(xboard("i1a3"), "Illegal move: i1a3\n");
    EXPECT_EQ(xboard("e2e4q"), "Illegal move: e2e4q\n");
    EXPECT_EQ(xboard("e2e4k"), "Illegal move: e2e4k\n");
    // Two-character words are not taken as moves, so they are reported as unknown commands.
    EXPECT_EQ(xboard("zz"), "Error (unknown command): zz\n");
    EXPECT_EQ(xboard("e2"), "Error (unknown command): e2\n");
    // The unchanged key and ply count show that none of the refused words changed the game.
    EXPECT_EQ(theGame.pos.key, key);
    EXPECT_EQ(theGame.pos.historyPly, 0);
}

TEST_F(GameControlTest, PromotionLetterPicksThePiece) {
    struct Case {
        const char* word;
        int type;
        const char* san;
    } cases[] = {{"a7a8n", Knight, "a8=N"}, {"a7a8B", Bishop, "a8=B"}, {"a7a8r", Rook, "a8=R"},
                 {"a7a8", Queen, "a8=Q"}};
    // x, k and p name no promotion piece, so each of these is refused and no ply is played.
    for (const char* word : {"a7a8x", "a7a8k", "a7a8p"}) {
        // Pawns on a7 and h2 with the kings on e1 and h6. A fresh setboard for each word keeps the
        // cases apart, and force keeps the engine from answering.
        xboard("setboard 8/P7/7k/8/8/8/7P/4K3 w - -");
        xboard("force");
        EXPECT_EQ(xboard(word), "Illegal move: " + std::string(word) + "\n");
        EXPECT_EQ(theGame.pos.historyPly, 0) << word;
    }
    // An upper-case letter is read like a lower-case one, and no letter at all promotes to a
    // queen.
    for (const Case& c : cases) {
        xboard("setboard 8/P7/7k/8/8/8/7P/4K3 w - -");
        xboard("force");
        EXPECT_EQ(xboard(c.word), "") << c.word;
        ASSERT_EQ(theGame.pos.historyPly, 1) << c.word;
        // The piece is read back from the move stored in the first undo record.
        EXPECT_EQ(promotionType(theGame.pos.undo[0].move), c.type) << c.word;
        EXPECT_STREQ(theGame.moveText[0], c.san) << c.word;
    }
}

TEST_F(GameControlTest, UndoTakesBackOnePlyAndRemoveTwo) {
    xboard("force");
    xboard("e2e4");
    xboard("e7e5");
    xboard("g1f3");
    // From three plies, remove takes back two, leaving one.
    xboard("remove");
    EXPECT_EQ(theGame.pos.historyPly, 1);
    xboard("undo");
    EXPECT_EQ(theGame.pos.historyPly, 0);
    xboard("undo");  // nothing left to take back
    EXPECT_EQ(theGame.pos.historyPly, 0);
    xboard("e2e4");
    xboard("remove");  // one ply only
    EXPECT_EQ(theGame.pos.historyPly, 0);
    // None of these take-backs gives the engine a colour while in force mode.
    EXPECT_EQ(theGame.control.engineColour, NoColour);
}

TEST_F(GameControlTest, SetboardKeepsTheFirstFourFields) {
    // Only the handler runs here, so the recorded request can be checked before the main loop's
    // steps carry it out.
    send(false, "setboard 4k3/8/8/8/8/8/8/4K2R w K - 12 40");
    // The counters "12 40" are dropped; only the board, side, castling and en passant fields are
    // kept.
    EXPECT_STREQ(theGame.control.commandArgument, "4k3/8/8/8/8/8/8/4K2R w K -");
    // The handler also sets the search event to Abort.
    EXPECT_EQ(theGame.control.searchEvent, SearchEvent::Abort);
    mainLoopSteps();
    EXPECT_EQ(theGame.pos.castling, WhiteShort);
    // The fifty-move count is 0 although the line gave 12.
    EXPECT_EQ(theGame.pos.fifty, 0);
    EXPECT_STREQ(theGame.startText, "4k3/8/8/8/8/8/8/4K2R w K -");
}

TEST_F(GameControlTest, RookFileCastlingTurnsOnKingTakesRook) {
    struct Case {
        const char* fen;
        bool kingTakesRook;
    };
    const Case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", false},
        {"r3k2r/8/8/8/8/8/8/R3K2R w HAha -", true},
        // refused (black's king stands attacked), but the castling field was read
        {"r3k2r/8/8/8/8/8/4R3/R3K2R w HAha -", true},
    };
    for (const Case& c : cases) {
        // The flag is cleared before each case, so a set flag comes from that case's castling
        // field alone.
        settings.optionFlags &= ~FlagKingTakesRook;
        xboard((std::string("setboard ") + c.fen).c_str());
        // A castling field of rook-file letters, HAha, sets the flag, even in the third case,
        // whose position is refused.
        EXPECT_EQ(hasFlag(FlagKingTakesRook), c.kingTakesRook) << c.fen;
    }
    // From then on a king move onto its own rook castles.
    send(true, "position fen r3k2r/8/8/8/8/8/8/R3K2R w HAha - moves e1h1");
    // With a1 as square 0 (the hint test's e2 is 12), e1h1 leaves the king on g1 (6) and the rook
    // on f1 (5): a king move onto its own rook castles short.
    mainLoopSteps();
    EXPECT_EQ(theGame.pos.historyPly, 1);
    EXPECT_EQ(theGame.pos.kingSquare[White], 6);
    EXPECT_EQ(theGame.pos.board[5], makeCode(White, Rook));
    settings.optionFlags &= ~FlagKingTakesRook;
}

TEST_F(GameControlTest, AFenWithTheSideNotToMoveInCheckIsRefused) {
    // Black to move with its own king not attacked: accepted.
    xboard("setboard 4k3/8/8/8/8/8/8/4KR2 b - -");  // fine
    EXPECT_EQ(theGame.pos.side, Black);
    xboard("setboard 4k3/8/8/8/8/8/8/4R1K1 w - -");  // black king attacked, white to move
    // The refused setboard leaves the starting position, 32 pieces with White to move, rather than
    // the position set before it.
    EXPECT_EQ(theGame.pos.side, White);
    EXPECT_EQ(theGame.pos.pieceTotal, 32);
}

TEST_F(GameControlTest, GoMakesTheEnginePlayTheSideToMoveAndExchangesClocks) {
    xboard("force");
    xboard("e2e4");
    // Set by hand as if the engine had played White, so go must both change its colour and swap
    // the clocks.
    theGame.control.engineColour = White;  // as after the engine played white
    theGame.clocks.clock[White] = 100;
    theGame.clocks.clock[Black] = 200;
    xboard("go");
    EXPECT_EQ(theGame.control.engineColour, Black);
    // The clocks swap: the engine, now Black, gets the 100 it had as White, and White gets 200.
    EXPECT_EQ(theGame.clocks.clock[White], 200);
    EXPECT_EQ(theGame.clocks.clock[Black], 100);
    // go also leaves force mode.
    EXPECT_EQ(theGame.control.forceMode, 0);
    // playother makes the engine play the side not to move, White here.
    xboard("playother");
    EXPECT_EQ(theGame.control.engineColour, White);
}

TEST_F(GameControlTest, PonderHitNeedsTheSameSquaresAndPromotionPiece) {
    // A ponder hit needs the ponder move's squares, e7 to e8, and its piece, a knight in either
    // case. Another piece or square aborts the ponder search.
    struct Case {
        const char* word;
        SearchEvent stop;
    } cases[] = {{"e7e8n", SearchEvent::PonderHit}, {"e7e8N", SearchEvent::PonderHit}, {"e7e8q", SearchEvent::Abort}, {"e7e6", SearchEvent::Abort}};
    for (const Case& c : cases) {
        theGame.control.pondering = 1;
        // Squares 52 and 60 are e7 and e8; the promotion piece sits in the move word from bit 16.
        theGame.control.ponderMove = makeMoveWord(52, 60, PromotionFlag | PawnFlag | (Move(Knight) << 16));
        theGame.control.lastPlyIndex = 5;
        theGame.control.searchEvent = SearchEvent::Read;
        // Only the handler runs, so a missed move is still waiting in pendingMove when it is
        // checked.
        send(false, c.word);
        EXPECT_EQ(theGame.control.searchEvent, c.stop) << c.word;
        const bool hit = c.stop == SearchEvent::PonderHit;
        // On a hit no move is queued and the ply index moves on by one, 5 to 6. On a miss the move
        // is queued from e7 and the index stays. The hit cases come first because nothing here
        // clears pendingMove between cases.
        EXPECT_EQ(theGame.control.pendingMove.from, hit ? -1 : 52) << c.word;
        EXPECT_EQ(theGame.control.lastPlyIndex, hit ? 6 : 5) << c.word;
    }
    theGame.control.pondering = 0;
}

TEST_F(GameControlTest, QuestionMarkAndMovesWhileThinking) {
    theGame.control.searching = true;
    // While searching, "?" asks for the move now.
    send(false, "?");
    EXPECT_EQ(theGame.control.searchEvent, SearchEvent::MoveNow);
    theGame.control.searchEvent = SearchEvent::Read;
    send(false, "e2e4");  // ignored while the engine thinks on its own move
    EXPECT_EQ(theGame.control.searchEvent, SearchEvent::Read);
    EXPECT_EQ(theGame.control.pendingMove.from, -1);
    // go is also ignored while searching: no command is recorded.
    send(false, "go");
    EXPECT_EQ(theGame.control.pendingCommand, CommandNone);
    theGame.control.searching = false;
    send(false, "?");  // idle: nothing to move now, and no answer
    EXPECT_EQ(theGame.control.searchEvent, SearchEvent::Read);
    EXPECT_EQ(theGame.control.pendingMove.from, -1);
}

TEST_F(GameControlTest, HintNamesThePonderMove) {
    // With no ponder move, hint prints nothing.
    EXPECT_EQ(xboard("hint"), "");
    theGame.control.pondering = 1;
    // 12 and 28 are e2 and e4, with a1 as 0.
    theGame.control.ponderMove = makeMoveWord(12, 28);
    EXPECT_EQ(xboard("hint"), "Hint: e2e4\n");
    theGame.control.pondering = 0;
}

TEST_F(GameControlTest, AnalyzeAndExitSaveAndRestoreTheLimits) {
    // Limits are set by hand so exit can be seen to restore them.
    theGame.clocks.moveTimeLimit = 321;
    theGame.clocks.maxDepth = 9;
    xboard("analyze");
    EXPECT_EQ(theGame.analysing, 1);
    // analyze runs with no time limit and the deepest depth, 60.
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 0);
    EXPECT_EQ(theGame.clocks.maxDepth, 60);
    xboard("exit");
    EXPECT_EQ(theGame.analysing, 0);
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 321);
    EXPECT_EQ(theGame.clocks.maxDepth, 9);
}

// ----------------------------------------------------------- result check

TEST_F(GameControlTest, MateIsAnnouncedFromTheEnginesPointOfView) {
    struct Case {
        int engineColour;
        const char* line;
    } cases[] = {
        {White, "1-0 {Computer wins}\n"},
        {Black, "1-0 {You win}\n"},
        {NoColour, "1-0 {White wins}\n"},
    };
    for (const Case& c : cases) {
        // The board is set again in each case, so moveText[0] is each case's own mate.
        xboard("setboard 7k/8/6K1/8/8/8/8/5Q2 w - -");
        xboard("force");
        // The move f1 to f8 (squares 5 and 61) is played with playGameMove, and only what
        // checkResult prints afterwards is captured.
        ASSERT_TRUE(playGameMove(theGame, findGameMove(theGame, 5, 61, 0)));  // Qf8#
        // The colour is set between the move and checkResult, which words the result by it. The
        // engine's side gets "Computer wins", the other side "You win", and the colour's name is
        // used when none is set.
        theGame.control.engineColour = c.engineColour;
        CapturedOutput output;
        checkResult(theGame);
        EXPECT_EQ(output.take(), c.line);
        EXPECT_EQ(theGame.control.gameOver, 1);
        EXPECT_STREQ(theGame.moveText[0], "Qf8#");
    }
}

TEST_F(GameControlTest, DrawsAreClaimed) {
    xboard("setboard 7k/8/6Q1/8/8/8/8/6K1 w - -");
    xboard("force");
    // g6f7 leaves Black's king on h8 with no move and not in check.
    EXPECT_EQ(xboard("g6f7"), "1/2-1/2 {Stalemate}\n");
    EXPECT_EQ(theGame.control.gameOver, 1);

    xboard("new");
    xboard("force");
    std::string out;
    // Knights out and back twice: the start position stands for the third time only after the
    // eighth ply, so these seven moves print nothing.
    for (const char* m : {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1"}) out += xboard(m);
    EXPECT_EQ(out, "");
    EXPECT_EQ(xboard("f6g8"), "1/2-1/2 {Draw by repetition}\n");
    EXPECT_EQ(theGame.control.gameOver, 1);

    // Fifty moves: the FEN's counters are dropped, so count them in.
    xboard("setboard 4k3/8/8/8/8/8/R7/4K3 w - -");
    xboard("force");
    // One more move with no capture or pawn move takes the count from 99 to 100.
    theGame.pos.fifty = 99;
    EXPECT_EQ(xboard("a2b2"), "1/2-1/2 {Draw by fifty move rule}\n");
    EXPECT_EQ(theGame.control.gameOver, 1);

    // Insufficient material is claimed after every move, the game goes on.
    xboard("setboard 4k3/8/8/8/8/8/1B6/4K3 w - -");
    xboard("force");
    // A bishop against a bare king. The claim comes after each move, Black's included, yet
    // gameOver stays 0.
    EXPECT_EQ(xboard("b2c3"), "1/2-1/2 {Insufficient material}\n");
    EXPECT_EQ(xboard("e8d7"), "1/2-1/2 {Insufficient material}\n");
    EXPECT_EQ(theGame.control.gameOver, 0);
}

TEST_F(GameControlTest, InsufficientMaterialIsClaimedOnlyWhenNoMateIsPossible) {
    struct Case {
        const char* fen;
        const char* move;
        bool claimed;
    } cases[] = {
        {"4k3/8/8/8/8/8/5n2/4K3 w - -", "e1f2", true},         // king takes knight: bare kings
        {"4k3/8/8/8/8/8/1N6/4K3 w - -", "b2c4", true},         // a lone knight
        {"4k3/8/8/8/8/8/1B6/4K1b1 w - -", "b2c3", true},       // bishops on dark squares only
        {"4k3/8/8/8/8/8/1B6/4Kb2 w - -", "b2c3", false},       // bishops on both colours
        {"4k3/8/8/8/8/8/1N6/4K1b1 w - -", "b2c4", false},      // knight and bishop
        {"4k3/8/8/8/8/8/1NN5/4K3 w - -", "b2d3", false},       // two knights
        {"4k3/p7/8/8/8/8/1B6/4K3 w - -", "b2c3", false},       // a pawn left
    };
    // As the cases show, only bare kings, a lone minor piece, or bishops all on one colour of
    // square are claimed. Bishops on both colours, a knight beside a bishop, two knights or a pawn
    // bring no claim.
    for (const Case& c : cases) {
        xboard((std::string("setboard ") + c.fen).c_str());
        xboard("force");
        EXPECT_EQ(xboard(c.move), c.claimed ? "1/2-1/2 {Insufficient material}\n" : "") << c.fen;
        // An insufficient material claim never ends the game here.
        EXPECT_EQ(theGame.control.gameOver, 0) << c.fen;
    }
}

TEST_F(GameControlTest, AFullRecordEndsTheGameOnce) {
    // The ply count is set past the record by hand.
    theGame.pos.historyPly = MaxGamePly + 1;
    CapturedOutput output;
    stopAtFullRecord(theGame);
    // Called twice, it prints its error only once.
    stopAtFullRecord(theGame);
    EXPECT_EQ(output.take(), "ERROR (maximum number of moves reached): main\n");
    EXPECT_EQ(theGame.control.gameOver, 1);
    // The ply count is put back to 0.
    theGame.pos.historyPly = 0;
}

// ------------------------------------------------------------------- UCI

TEST_F(GameControlTest, UciOptionLinesInOrderWithCurrentDefaults) {
    // Ponder is switched on before the listing, and its line then prints "default true": the
    // defaults shown follow the current settings.
    settings.optionFlags |= FlagPonder;
    CapturedOutput output;
    // uci prints the whole listing from the handler, so no main loop steps are run.
    send(true, "uci");
    const std::string out = output.take();
    const char* expected =
        "id name Zarn 3.1\nid author Orvel\n"
        "option name Hash type spin default 8 min 1 max 1024\n"
        "option name NalimovPath type string default \n"
        "option name NalimovCache type spin default 1 min 1 max 128\n"
        "option name Ponder type check default true\n"
        "option name OwnBook type check default true\n"
        "option name MultiPV type spin default 1 min 1 max 5\n"
        "option name UCI_Opponent type string\n"
        "option name PreserveHash type check default false\n"
        "option name Clear Hash type button\n"
        "option name EnableBookLearning type check default false\n"
        "option name CanResign type check default false\n"
        "option name MaxThreads type spin default 1 min 1 max 8\n"
        "option name PruningLevel type spin default 0 min -1000 max 100\n"
        "option name PruningType type combo default Smart var Normal var Smart\n"
        "option name DrawContemptScore type spin default 0 min -100 max 100\n"
        "option name MinEgtbDepth type spin default 3 min 2 max 100\n"
        "option name MaterialImportance type spin default 0 min -100 max 100\n"
        "option name Minor_vs_Pawns_Score type spin default 0 min -100 max 100\n"
        "option name Rook_vs_Pawns_Score type spin default 0 min -100 max 100\n"
        "option name Rook_vs_Minor_Score type spin default 0 min -30 max 30\n"
        "option name TwoMinors_vs_Rook_Score type spin default 0 min -100 max 100\n"
        "option name ThreeMinors_vs_Queen_Score type spin default 0 min -100 max 100\n"
        "option name TwoRooks_vs_Queen_Score type spin default 0 min -60 max 60\n"
        "option name UCI_Chess960 type check default false\n"
        "option name BookFile type string default \n"
        "option name BestBookMove type check default false\n"
        "option name UCI_ShowWDL type check default false\n"
        "uciok\n";
    EXPECT_EQ(out, expected);
}

TEST_F(GameControlTest, SetoptionEffects) {
    struct Case {
        const char* line;
        // A pointer to member lets one table check a different settings field per option;
        // settings.*c.field reads it back.
        std::int32_t EngineSettings::*field;
        std::int32_t value;
    } cases[] = {
        {"setoption name Hash value 1", &EngineSettings::ttMask, 524286},
        {"setoption name Hash value 100", &EngineSettings::ttMask, 4194302},
        {"setoption name NalimovCache value 16", &EngineSettings::tablebaseCacheMb, 32},
        {"setoption name NalimovCache value 500", &EngineSettings::tablebaseCacheMb, 128},
        {"setoption name MultiPV value 9", &EngineSettings::multiPv, 5},
        {"setoption name MultiPV value 0", &EngineSettings::multiPv, 1},
        {"setoption name MaxThreads value 0", &EngineSettings::threads, 1},
        {"setoption name MaxThreads value 20", &EngineSettings::threads, 8},
        {"setoption name PruningType value NORMAL", &EngineSettings::pruningType, 0},
        {"setoption name PruningType value Smart", &EngineSettings::pruningType, 1},
        {"setoption name PruningType value normalish", &EngineSettings::pruningType, 1},
        {"setoption name PruningLevel value -500", &EngineSettings::pruningLevel, -500},
        // Spin values are held within the printed range.
        {"setoption name DrawContemptScore value -500", &EngineSettings::drawContempt, -100},
        {"setoption name DrawContemptScore value -2147483648", &EngineSettings::drawContempt, -100},
        {"setoption name PruningLevel value 2147483647", &EngineSettings::pruningLevel, 100},
        {"setoption name PruningLevel value -99999999999", &EngineSettings::pruningLevel, -1000},
        {"setoption name MinEgtbDepth value 0", &EngineSettings::minEgtbDepth, 2},
        {"setoption name Minor_vs_Pawns_Score value 99999999", &EngineSettings::minorVsPawns, 100},
        {"setoption name Rook_vs_Minor_Score value -31", &EngineSettings::rookVsMinor, -30},
        {"setoption name Hash value 2147483647", &EngineSettings::ttMask, 67108862},
        {"setoption name MinEgtbDepth value 7", &EngineSettings::minEgtbDepth, 7},
        {"setoption name Rook_vs_Minor_Score value 25", &EngineSettings::rookVsMinor, 25},
        {"setoption name TwoRooks_vs_Queen_Score value -60", &EngineSettings::twoRooksVsQueen, -60},
        {"SETOPTION NAME MATERIALIMPORTANCE VALUE 40", &EngineSettings::materialImportance, 40},
        {"setoption name MaterialImportance value 99999999", &EngineSettings::materialImportance, 100},
    };
    // Cases run in order on the same settings. Hash gives a mask of 524286 for 1 and 4194302 for
    // 100, and any size past the top gives 67108862. The words of a setoption line are matched in
    // any case, as the upper-case MaterialImportance line shows.
    for (const Case& c : cases) {
        EXPECT_EQ(uci(c.line), "") << c.line;
        EXPECT_EQ(settings.*c.field, c.value) << c.line;
    }
    // Ponder is a check option: true sets its flag and false clears it.
    uci("setoption name Ponder value true");
    EXPECT_TRUE(hasFlag(FlagPonder));
    uci("setoption name Ponder value false");
    EXPECT_FALSE(hasFlag(FlagPonder));
    // The third word of the opponent's value decides the computer flag: computer sets it, human
    // clears it.
    uci("setoption name UCI_Opponent value GM 2800 computer Deep Thought");
    EXPECT_TRUE(hasFlag(FlagComputer));
    uci("setoption name UCI_Opponent value none none human Someone");
    EXPECT_FALSE(hasFlag(FlagComputer));
    // The path is kept as the text after value.
    uci("setoption name NalimovPath value /tables/five");
    EXPECT_EQ(settings.tablebasePath, "/tables/five");
}

TEST_F(GameControlTest, ClearHashButtonAndHashSizeTakeEffectAtOnce) {
    // A marker in one entry shows that the button cleared the table.
    transTable.entries[5].check = 77;
    uci("setoption name Clear Hash");
    EXPECT_EQ(transTable.entries[5].check, 0u);
    // A new size changes the mask at once: 16 gives 1048574.
    uci("setoption name Hash value 16");
    EXPECT_EQ(settings.ttMask, 1048574);
    // Writing at ttMask + 3 expects the resized table to hold at least that many entries.
    transTable.entries[settings.ttMask + 3].check = 1;  // the whole new table is there
}

TEST_F(GameControlTest, LongOptionNamesAndPathsAreKeptWhole) {
    // An unknown option name of 400 characters is ignored, with no output.
    std::string line = "setoption name " + std::string(400, 'x') + " value 3";
    EXPECT_EQ(uci(line.c_str()), "");
    // A path as long as an input line may be, in one piece.
    const std::string longPath(4000, 'p');
    // A path of 4000 characters comes back whole.
    std::string path = "setoption name NalimovPath value " + longPath;
    uci(path.c_str());
    EXPECT_EQ(settings.tablebasePath, longPath);
}

TEST_F(GameControlTest, GoReadsTheClockWords) {
    // Milliseconds become centiseconds by dividing by 10, so wtime 900 is 90 cs. Only White's
    // words count, since the engine plays White, the side to move. With movestogo 20 the limit is
    // 2 × 6000 / 20 = 600.
    struct Case {
        const char* line;
        std::int32_t base, increment, limit, moves, lag;
    } cases[] = {
        {"go wtime 900 btime 700 winc 50 binc 50", 90, 5, 90, 0, 0},
        {"go btime 700 wtime 60000 movestogo 20", 6000, 0, 600, 20, 0},
        {"go wtime 10000", 1000, 0, 1000, 0, 0},
        // Under 10 ms the clock rounds to 0 cs, which still limits the search.
        {"go wtime 9 btime 9", 0, 0, 1, 0, 0},
        {"go wtime 5 btime 5 winc 1000 binc 1000", 0, 100, 1, 0, 0},
        {"go wtime 99999999999 winc 99999999999 movestogo 99999999999", MaxClockCentiseconds, MaxClockCentiseconds,
         7200, MaxMovesPerControl, 0},
    };
    for (const Case& c : cases) {
        // The engine's own clock is set to what the line reports, so no clock is lost and the lag
        // is 0.
        theGame.clocks.clock[White] = c.base;
        uci(c.line);
        EXPECT_EQ(theGame.clocks.baseTime, c.base) << c.line;
        EXPECT_EQ(theGame.clocks.increment, c.increment) << c.line;
        EXPECT_EQ(theGame.clocks.moveTimeLimit, c.limit) << c.line;
        EXPECT_EQ(theGame.clocks.movesPerControl, c.moves) << c.line;
        EXPECT_EQ(theGame.clocks.lagEstimate, c.lag) << c.line;
        EXPECT_EQ(theGame.control.engineColour, White) << c.line;  // the go was carried out
    }
}

TEST_F(GameControlTest, GoLagIsTheClockLostSinceTheLastGo) {
    // Each line starts from an own clock of 1000: wtime 9700 is 970 cs, so 30 were lost.
    theGame.clocks.clock[White] = 1000;
    uci("go wtime 9700");  // 30 cs lost
    EXPECT_EQ(theGame.clocks.lagEstimate, 30);
    theGame.clocks.clock[White] = 1000;
    uci("go wtime 5000");  // lowered to 200
    EXPECT_EQ(theGame.clocks.lagEstimate, 200);
    theGame.clocks.clock[White] = 1000;
    uci("go wtime 9000 winc 500");  // more than the increment: no lag
    EXPECT_EQ(theGame.clocks.lagEstimate, 0);
    theGame.clocks.clock[White] = 1000;
    uci("go wtime 9000 movestogo 40");  // 100 cs, above the time per move (22 cs): 20 at least
    EXPECT_EQ(theGame.clocks.lagEstimate, 20);
}

// The same clock loss gives the same lag in both protocols: xboard's "time"
// measures it against the engine's own clock, UCI's "go" against the clock
// of the last go (no increment here: UCI ignores a loss beyond one).
TEST_F(GameControlTest, BothProtocolsEstimateTheSameLag) {
    struct Case {
        std::int32_t ownClock, reported, movesPerControl, lag;  // centiseconds, moves
    } cases[] = {
        {1050, 1000, 0, 50},
        {900, 1000, 0, 0},       // the clock gained
        {1300, 1000, 0, 200},    // lowered to the most
        {4800, 4000, 40, 80},    // 200 above the 100 cs per move: 100 - 20
        {1000, 900, 40, 20},     // 100 above the 22 cs per move: 20 at least
        {10000, 9950, 20, 50},   // below the 497 cs per move: kept
    };
    for (const Case& c : cases) {
        const std::string clock = std::to_string(c.reported);
        theGame.clocks.movesPerControl = c.movesPerControl;
        // The base time is set to the reported clock, so xboard gets the same time per move that
        // UCI's go works out from wtime: 4000 / 40 = 100.
        theGame.clocks.baseTime = c.reported;
        theGame.control.engineColour = White;
        theGame.clocks.clock[White] = c.ownClock;
        xboard(("time " + clock).c_str());
        EXPECT_EQ(theGame.clocks.lagEstimate, c.lag) << "xboard " << c.ownClock << " " << c.reported;

        // The own clock is set again, since time replaced it with the reported value.
        theGame.clocks.clock[White] = c.ownClock;
        // Appending "0" turns the centiseconds into milliseconds: 1000 becomes wtime 10000.
        std::string go = "go wtime " + clock + "0 btime " + clock + "0";
        if (c.movesPerControl) go += " movestogo " + std::to_string(c.movesPerControl);
        uci(go.c_str());
        EXPECT_EQ(theGame.clocks.lagEstimate, c.lag) << go << " after " << c.ownClock;
    }
}

// A go line means one thing whatever the order of its words: every limit
// given holds. Each case gives the same words in two orders and what they
// set.
TEST_F(GameControlTest, GoWordsAreASetWhateverTheirOrder) {
    struct State {
        int pending, pondering;
        std::uint64_t nodes;
        int mateMoves, moveTimeCap;
        std::int32_t moveTimeLimit, maxDepth, whiteClock;
        std::string searchMoves;
        // The defaulted comparison checks every field, so the two orders must agree in all of
        // them.
        bool operator==(const State&) const = default;
    };
    // A snapshot of everything the go words can set, taken right after the handler and before any
    // main loop step.
    auto state = [] {
        return State{theGame.control.pendingCommand, theGame.control.pondering, theGame.go.nodes,
                     theGame.go.mateMoves, theGame.go.moveTime, theGame.clocks.moveTimeLimit,
                     theGame.clocks.maxDepth, theGame.clocks.clock[White], theGame.searchMovesText};
    };
    struct Case {
        const char* first;
        const char* second;
        State expected;
    };
    // In the expected states, a move time beside the clocks sets moveTimeCap to 50 while the
    // clocks' limit stays 6000. Beside a depth it sets the limit itself, 300 ms to 30. infinite
    // records CommandAnalyze instead of CommandGo.
    const Case cases[] = {
        // the clocks hold beside a node limit (a match runner with both set)
        {"go nodes 500000000 wtime 1000 btime 1000", "go wtime 1000 btime 1000 nodes 500000000",
         {CommandGo, 0, 500000000, 0, 0, 100, 60, 100, ""}},
        // a move time holds beside a depth limit
        {"go depth 99 movetime 300", "go movetime 300 depth 99", {CommandGo, 0, 0, 0, 0, 30, 60, 30, ""}},
        {"go depth 5 movetime 300", "go movetime 300 depth 5", {CommandGo, 0, 0, 0, 0, 30, 5, 30, ""}},
        // a move time beside the clocks caps the move they plan
        {"go movetime 500 wtime 60000 btime 60000", "go wtime 60000 btime 60000 movetime 500",
         {CommandGo, 0, 0, 0, 50, 6000, 60, 6000, ""}},
        {"go infinite nodes 1000", "go nodes 1000 infinite", {CommandAnalyze, 0, 1000, 0, 0, 0, 60, 0, ""}},
        // after "ponder" every word still counts
        {"go ponder nodes 5 wtime 1000 btime 1000", "go wtime 1000 btime 1000 nodes 5 ponder",
         {CommandGo, 1, 5, 0, 0, 100, 60, 100, ""}},
        {"go ponder searchmoves a2a3 b2b3", "go searchmoves a2a3 b2b3 ponder", {CommandGo, 1, 0, 0, 0, 0, 60, 0, "a2a3 b2b3"}},
        {"go mate 3 depth 4", "go depth 4 mate 3", {CommandGo, 0, 0, 3, 0, 0, 4, 0, ""}},
    };
    for (const Case& c : cases) {
        State seen[2];
        for (int k = 0; k < 2; ++k) {
            // The clocks are reset to no control and depth 60 before each order, so neither run
            // sees what the other left.
            theGame.clocks = TimeControl{0, 0, 0, {0, 0}, 0, 60, 0};
            theGame.control.pondering = 0;
            send(true, k == 0 ? c.first : c.second);
            seen[k] = state();
        }
        EXPECT_TRUE(seen[0] == seen[1]) << c.first << " / " << c.second;
        EXPECT_TRUE(seen[0] == c.expected) << c.first;
    }
    theGame.control.pondering = 0;
}

// A search-move list as long as a line can hold is kept whole: the legal
// move after 420 words that are not moves is still searched.
TEST_F(GameControlTest, ALongSearchMoveListIsKeptWhole) {
    // Only the UCI flag is set, so the search runs with every other option flag off.
    settings.optionFlags = FlagUci;
    std::string line = "go depth 1 searchmoves";
    // The line comes to 22 + 420 × 5 + 5 = 2127 characters, between the two bounds checked below.
    for (int i = 0; i < 420; ++i) line += " zz99";
    line += " a2a3";
    ASSERT_LT(line.size(), std::size_t(4094));
    ASSERT_GT(line.size(), std::size_t(2047));
    send(true, line.c_str());
    // The last five characters of the kept list are " a2a3", so nothing was cut.
    EXPECT_EQ(std::string(theGame.searchMovesText).substr(std::strlen(theGame.searchMovesText) - 5), " a2a3");
    // The engine plays the side to move, so think searches and answers for it.
    theGame.control.engineColour = theGame.pos.side;
    CapturedOutput output;
    think(theGame, pollSearchInput);
    const std::string out = output.take();
    // On failure only the last 300 characters of the output are shown.
    EXPECT_NE(out.find("bestmove a2a3\n"), std::string::npos) << out.substr(out.size() > 300 ? out.size() - 300 : 0);
}

// UCI writes a promotion in lower case in its best move, ponder move and
// lines; xboard keeps the upper case.
TEST_F(GameControlTest, UciWritesPromotionsInLowerCase) {
    // Post is on, so the search prints its pv lines as well as the best move.
    settings.optionFlags = FlagUci | FlagPost;
    send(true, "position fen 7k/P7/6K1/8/8/8/8/8 w - - 0 1");  // a8=Q and a8=R mate
    mainLoopSteps();
    send(true, "go depth 3");
    CapturedOutput output;
    think(theGame, pollSearchInput);
    const std::string out = output.take();
    EXPECT_TRUE(std::regex_search(out, std::regex(" pv a7a8[qrbn]"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("bestmove a7a8[qrbn]\\n"))) << out;
    // No upper-case promotion letter appears anywhere in the output.
    EXPECT_FALSE(std::regex_search(out, std::regex("a7a8[QRBN]"))) << out;
}

TEST_F(GameControlTest, GoWithOtherParameterWords) {
    uci("go movetime 0");
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 1);  // a quick move, not an endless one
    uci("go movetime 2500");
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 250);
    // movetime puts both clocks at the limit and clears the base time.
    EXPECT_EQ(theGame.clocks.clock[Black], 250);
    EXPECT_EQ(theGame.clocks.baseTime, 0);
    // depth clears the move time limit left by movetime, and 100 is held at 60.
    uci("go depth 100");
    EXPECT_EQ(theGame.clocks.maxDepth, 60);
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 0);
    uci("go depth 4");
    EXPECT_EQ(theGame.clocks.maxDepth, 4);

    // Only the handler runs: pondering is set at once and is cleared by hand before the recorded
    // go is carried out.
    send(true, "go ponder movetime 1000");
    EXPECT_EQ(theGame.control.pondering, 1);
    EXPECT_EQ(theGame.clocks.moveTimeLimit, 100);  // the move time holds from the ponder hit on
    theGame.control.pondering = 0;
    mainLoopSteps();

    // Node and mate limits, and the search-move list, after any other limit.
    struct Limits {
        const char* line;
        std::uint64_t nodes;
        int mateMoves;
        const char* searchMoves;
        std::int32_t moveTimeLimit, maxDepth;
    } limits[] = {
        {"go nodes 5000", 5000, 0, "", 0, 60},
        {"go mate 3", 0, 3, "", 0, 60},
        {"go nodes 0", 1, 0, "", 0, 60},
        {"go mate -2", 0, 1, "", 0, 60},
        {"go nodes 99999999999999999999999", UINT64_MAX, 0, "", 0, 60},
        {"go depth 5 searchmoves E2E4 d2d4", 0, 0, "e2e4 d2d4", 0, 5},
        {"go movetime 300 nodes 70 mate 2", 70, 2, "", 30, 60},
        {"go wtime 1000 btime 1000 nodes 77 searchmoves a2a3", 77, 0, "a2a3", 100, 60},
        {"go mate 4 searchmoves h2h3 nodes 9", 9, 4, "h2h3", 0, 60},
        {"go searchmoves g1f3", 9, 4, "g1f3", 0, 60},  // alone it keeps the limits
        {"go depth 7", 0, 0, "", 0, 7},
    };
    // Cases run in order on one game. "go searchmoves g1f3" alone keeps the nodes 9 and mate 4 of
    // the line before it, and "go depth 7" clears them again. Nodes 0 becomes 1, a mate below 1
    // becomes 1, an overlong node count becomes UINT64_MAX, and move words are lower-cased.
    for (const Limits& c : limits) {
        EXPECT_EQ(uci(c.line), "") << c.line;
        EXPECT_EQ(theGame.go.nodes, c.nodes) << c.line;
        EXPECT_EQ(theGame.go.mateMoves, c.mateMoves) << c.line;
        EXPECT_STREQ(theGame.searchMovesText, c.searchMoves) << c.line;
        EXPECT_EQ(theGame.clocks.moveTimeLimit, c.moveTimeLimit) << c.line;
        EXPECT_EQ(theGame.clocks.maxDepth, c.maxDepth) << c.line;
    }
    // Depth 4 is set so that stop after the analysis can be shown to restore it.
    uci("go depth 4");

    // infinite records CommandAnalyze and keeps its search-move list, lower-cased.
    send(true, "go infinite searchmoves E2E4 d2d4");
    EXPECT_EQ(theGame.control.pendingCommand, CommandAnalyze);
    EXPECT_STREQ(theGame.searchMovesText, "e2e4 d2d4");
    mainLoopSteps();
    EXPECT_EQ(theGame.analysing, 1);
    // stop ends the analysis, brings back depth 4 and leaves no engine colour.
    uci("stop");
    EXPECT_EQ(theGame.analysing, 0);
    EXPECT_EQ(theGame.clocks.maxDepth, 4);
    EXPECT_EQ(theGame.control.engineColour, NoColour);

    theGame.control.searching = true;
    send(true, "go depth 9");  // ignored during a search
    EXPECT_EQ(theGame.control.pendingCommand, CommandNone);
    EXPECT_EQ(theGame.clocks.maxDepth, 4);
    // isready is still answered while searching.
    EXPECT_EQ(uci("isready"), "readyok\n");
    theGame.control.searching = false;
}

TEST_F(GameControlTest, PositionParksItsMovesAndSetsTheGame) {
    // A startpos line records "M" as its argument and parks the move words for the main loop to
    // play.
    send(true, "position startpos moves e2e4 e7e5");
    EXPECT_STREQ(theGame.control.commandArgument, "M");
    ASSERT_EQ(theGame.parkedCount, 2);
    EXPECT_STREQ(theGame.parked[0], "e2e4");
    EXPECT_STREQ(theGame.parked[1], "e7e5");
    mainLoopSteps();
    EXPECT_EQ(theGame.pos.historyPly, 2);
    EXPECT_STREQ(theGame.moveText[1], "e5");

    send(true, "position fen 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1   moves e2e4");
    // A fen line records "M " and the FEN, with the run of spaces before "moves" dropped.
    EXPECT_STREQ(theGame.control.commandArgument, "M 4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
    mainLoopSteps();
    EXPECT_EQ(theGame.pos.historyPly, 1);
    EXPECT_EQ(theGame.pos.side, Black);

    // Without moves, the FEN is set with no plies and Black to move.
    uci("position fen 4k3/8/8/8/8/8/4P3/4K3 b - -");
    EXPECT_EQ(theGame.pos.historyPly, 0);
    EXPECT_EQ(theGame.pos.side, Black);
}

TEST_F(GameControlTest, PositionKeepsTheGameWhenItsMovesArePlayedAlready) {
    uci("position startpos moves e2e4");
    transTable.entries[3].check = 99;  // stands for what the search stored
    // This list starts with the move already played, so the game is extended to three plies and
    // the table keeps its marker.
    uci("position startpos moves e2e4 e7e5 g1f3");
    EXPECT_EQ(theGame.pos.historyPly, 3);
    EXPECT_EQ(transTable.entries[3].check, 99u);

    uci("position startpos moves d2d4");  // another game: new game, tables cleared
    EXPECT_EQ(theGame.pos.historyPly, 1);
    EXPECT_EQ(transTable.entries[3].check, 0u);

    // With PreserveHash set, the table keeps its marker even across a new game.
    settings.optionFlags |= FlagPreserveHash;
    transTable.entries[3].check = 98;
    uci("position startpos moves c2c4");
    EXPECT_EQ(transTable.entries[3].check, 98u);
}

TEST_F(GameControlTest, PositionMoveListEndsAtTheFirstUnplayableMove) {
    struct Case {
        const char* line;
        int plies;
    } cases[] = {
        {"position startpos moves e2e4 e7e5 g1g5 b8c6", 2},  // no such knight move
        {"position startpos moves a1a5", 0},                   // rook through its own pawn
        {"position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1", 7},
        {"position startpos moves e2e4 xyz e7e5", 1},         // the list ends at a word of three
        {"position startpos moves e2e4 e7e5 e1e2 e8e7 e2e3 e7e6 e3e4", 6},
    };
    // Each list is played up to its first move that cannot be made. In the fifth case e3e4 would
    // put White's king onto its own pawn, so six plies stand. In the third case the castling move
    // e1g1 counts as a seventh ply.
    for (const Case& c : cases) {
        uci(c.line);
        EXPECT_EQ(theGame.pos.historyPly, c.plies) << c.line;
    }
    // After all the cut-off lists, the position is still consistent.
    EXPECT_TRUE(positionIsOk(theGame.pos));
}

TEST_F(GameControlTest, PositionWithAMateAnnouncesTheResult) {
    // The last parked move mates, and with no engine colour set the result is worded by the
    // colour's name.
    EXPECT_EQ(uci("position startpos moves f2f3 e7e5 g2g4 d8h4"), "0-1 {Black wins}\n");
    EXPECT_EQ(theGame.control.gameOver, 1);
    EXPECT_STREQ(theGame.moveText[3], "Qh4#");
}

TEST_F(GameControlTest, OverlongFenIsCutToTheArgumentBuffer) {
    // Three hundred spaces and an "x" after the FEN's fields make the argument longer than its
    // buffer.
    std::string line = "position fen 4k3/8/8/8/8/8/8/4K3 w - -" + std::string(300, ' ') + "x moves e1e2";
    send(true, line.c_str());
    // The recorded argument is cut to fit CommandArgumentSize, NUL included.
    EXPECT_LT(std::strlen(theGame.control.commandArgument), std::size_t(CommandArgumentSize));
    mainLoopSteps();  // the board field is intact: the position is set
    EXPECT_EQ(theGame.pos.pieceTotal, 2);
}

TEST_F(GameControlTest, AVeryLongMoveListStopsAtTheRecordLimit) {
    std::string line = "position startpos moves";
    for (int i = 0; i < 250; ++i) line += " g1f3 g8f6 f3g1 f6g8";  // 1000 plies
    // Playing stops once the record is full, at MaxGamePly + 1 plies, and the position is still
    // consistent.
    uci(line.c_str());
    EXPECT_EQ(theGame.pos.historyPly, MaxGamePly + 1);
    EXPECT_TRUE(positionIsOk(theGame.pos));
}

TEST_F(GameControlTest, DebugSwitchesTheCommandLog) {
    // debug's word is matched in any case, and a bare debug turns the log off.
    uci("debug on");
    EXPECT_TRUE(hasFlag(FlagDebug));
    uci("debug OFF");
    EXPECT_FALSE(hasFlag(FlagDebug));
    uci("debug On");
    EXPECT_TRUE(hasFlag(FlagDebug));
    uci("debug");
    EXPECT_FALSE(hasFlag(FlagDebug));
}

}  // namespace
