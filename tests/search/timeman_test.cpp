// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/timeman.h"

#include <gtest/gtest.h>

#include "search/parallel.h"
#include "search/root.h"
#include "search_setup.h"

namespace {

class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareSearchTests();
        f = std::make_unique<RootFixture>("r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/R3KB1R w KQ - 0 1");
        f->rs->rootSide = White;
    }
    std::unique_ptr<RootFixture> f;
};

TimeControl clocks(int movesPerControl, int baseTime, int increment, int mine, int theirs, int moveTimeLimit) {
    return TimeControl{movesPerControl, baseTime, increment, {mine, theirs}, moveTimeLimit, 60, 0};
}

constexpr int MaxClock = MaxClockCentiseconds;

TEST_F(TimeTest, BudgetFromTheClocks) {
    struct Case {
        const char* what;
        TimeControl tc;
        int me;
        int gamePlies;
        bool uci;
        int lastScore;
        int lag;
        TimeBudget expected;
    };
    const Case cases[] = {
        // 40 moves in 5 minutes, 20 moves made, 200 s left, lag 20.
        {"moves per control", clocks(40, 30000, 0, 20000, 20000, 1500), White, 40, false, 0, 20, {965, 400, 5790}},
        // Black has made 20 moves at game ply 41 as well; white has made 21.
        {"black's moves", clocks(40, 30000, 0, 20000, 20000, 1500), Black, 41, false, 0, 20, {965, 400, 5790}},
        {"white's moves", clocks(40, 30000, 0, 20000, 20000, 1500), White, 41, false, 0, 20, {1016, 380, 6096}},
        // Increment play, 10 s left, 1 s increment.
        {"increment", clocks(0, 1000, 100, 1000, 1000, 1000), White, 10, false, 0, 20, {117, 300, 350}},
        // One move left: the whole clock minus the reserve is the limit.
        {"last move of control", clocks(40, 30000, 0, 6000, 6000, 1500), White, 78, false, 0, 20, {1500, 20, 5680}},
        // Less than 5 cs per move beyond the reserve.
        {"time trouble", clocks(40, 30000, 0, 500, 500, 1500), White, 40, false, 0, 20, {5, 400, 5}},
        // UCI gives the moves to go directly; the opponent has more time.
        {"uci moves to go", clocks(10, 6000, 0, 6000, 6000, 1200), White, 100, true, 0, 20, {550, 200, 2383}},
        // Fixed time per move: only the hard limit.
        {"fixed time", clocks(0, 0, 0, 250, 250, 250), White, 30, false, 0, 20, {250, 0, 250}},
        // Sudden death: the opponent's larger clock shortens the share, less so
        // when the engine expects to lose (here 100 cp behind).
        {"level, opponent richer", clocks(0, 30000, 0, 10300, 15000, 30000), White, 30, false, 0, 0, {166, 300, 996}},
        {"behind, opponent richer", clocks(0, 30000, 0, 10300, 15000, 30000), White, 30, false, -100, 0, {250, 300, 1500}},
        {"behind, opponent far richer", clocks(0, 30000, 0, 10300, 20000, 30000), White, 30, false, -100, 0, {125, 300, 750}},
        {"equal clocks", clocks(0, 30000, 0, 10300, 10000, 30000), White, 30, false, 0, 0, {250, 300, 1500}},
        // The opponent has more time in a control without increment: half the share.
        {"control, opponent richer", clocks(40, 30000, 0, 6300, 20000, 1500), White, 40, false, 0, 0, {150, 0, 900}},
        // Under the 20 cs the plan never goes below, the hard limit is half the
        // clock, and never 0 (no limit): an empty clock asks for a quick move.
        {"increment only, empty clock", clocks(0, 0, 100, 0, 0, 1), White, 10, false, 0, 20, {100, 300, 1}},
        {"increment, 100 ms left", clocks(0, 0, 100, 10, 10, 1), White, 10, false, 0, 20, {100, 300, 5}},
        {"80 ms left", clocks(0, 30000, 0, 8, 8, 30000), White, 10, false, 0, 20, {5, 300, 4}},
        {"last move of control, 300 ms left", clocks(40, 30000, 0, 30, 30, 1500), White, 78, false, 0, 0, {20, 0, 15}},
        // The largest clocks the protocols let in, with a mate score behind.
        {"extreme sudden death", clocks(0, MaxClock, 0, MaxClock, MaxClock, MaxClock), White, 30, false, -30000, 200,
         {899992, 300, 5399952}},
        {"extreme increment", clocks(0, 0, MaxClock, MaxClock, MaxClock, 1), White, 30, false, -30000, 200,
         {36899992, 300, 35999700}},
        {"extreme moves to go", clocks(MaxMovesPerControl, MaxClock, MaxClock, MaxClock, MaxClock, 1), White, 30, true,
         0, 200, {36003399, 2000000, 33999700}},
    };
    for (const Case& c : cases) {
        TimeBudget b = planMoveTime(c.tc, c.me, c.gamePlies, c.uci, c.lastScore, c.lag);
        EXPECT_EQ(b.targetTime, c.expected.targetTime) << c.what;
        EXPECT_EQ(b.panicReserve, c.expected.panicReserve) << c.what;
        EXPECT_EQ(b.moveTimeLimit, c.expected.moveTimeLimit) << c.what;
    }
}

TEST_F(TimeTest, AllocateTimeWritesTheLimits) {
    f->rs->clocks = f->clocks = clocks(40, 30000, 0, 20000, 20000, 1500);
    f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
    f->th->pos.historyPly = 40;
    f->memory.lag.average = 20;
    allocateTime(*f->rs);
    EXPECT_EQ(f->rs->clock.targetTime, 965);
    EXPECT_EQ(f->rs->clock.panicReserve, 400);
    EXPECT_EQ(f->rs->clock.moveTimeLimit, 5790);
    EXPECT_EQ(f->rs->clocks.moveTimeLimit, 1500);  // the protocol's clocks stay as they were
}

TEST_F(TimeTest, AverageLagFadesOldSamples) {
    updateAverageLag(f->memory.lag, 20);
    updateAverageLag(f->memory.lag, 0);  // no sample
    updateAverageLag(f->memory.lag, 40);
    EXPECT_EQ(f->memory.lag.average, 30);
    f->memory.lag = LagAverage{};
    for (int i = 0; i < 15; ++i) updateAverageLag(f->memory.lag, 10);
    updateAverageLag(f->memory.lag, 170);  // the sixteenth sample: sum 320, average 20, then restart from it
    EXPECT_EQ(f->memory.lag.average, 20);
    updateAverageLag(f->memory.lag, 100);  // (20 + 100) / 2
    EXPECT_EQ(f->memory.lag.average, 60);
}

TEST_F(TimeTest, LowOnTime) {
    struct Case { TimeControl tc; int lag; int expected; };
    const Case cases[] = {
        {clocks(40, 30000, 0, 100, 100, 0), 20, 0},   // a control: never
        {clocks(0, 30000, 0, 999, 9000, 0), 20, 1},   // below (5 * 20 + 25) * 8 = 1000
        {clocks(0, 30000, 0, 1000, 9000, 0), 20, 0},
        {clocks(0, 30000, 0, 1999, 9000, 0), 45, 1},  // large lag: below 20 s
        {clocks(0, 30000, 0, 2000, 9000, 0), 45, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(isLowOnTime(c.tc, White, c.lag), c.expected) << c.tc.clock[0];
}

TEST_F(TimeTest, PollRateFollowsTheNodeRate) {
    struct Case { std::uint64_t nodes; std::uint32_t ms; int probes; int mask; int probeInterval; };
    const Case cases[] = {
        {1000000, 1000, 0, 65535, 1},  // 100000 nodes per 100 ms
        {10000, 200, 50, 4095, 50},    // 5000 nodes per 100 ms
        {10, 1000, 0, 7, 1},           // never below 7
    };
    for (const Case& c : cases) {
        f->rs->poll = SearchPoll{};
        adaptPollRate(f->rs->poll, c.nodes, c.ms, c.probes, 1);
        EXPECT_EQ(f->rs->poll.nodeMask, c.mask) << c.nodes;
        EXPECT_EQ(f->rs->poll.probeInterval, c.probeInterval) << c.nodes;
    }
    f->rs->poll = SearchPoll{};
    adaptPollRate(f->rs->poll, 1000000, 100, 0, 1);  // too short to measure: polls stay frequent
    EXPECT_EQ(f->rs->poll.nodeMask, FirstPollMask);
    adaptPollRate(f->rs->poll, 2000000, 1000, 0, 2);  // per thread
    EXPECT_EQ(f->rs->poll.nodeMask, 65535);
}

// The poll reads the clock at every depth: the hard limit, less the lag for
// a fixed move time and less the longest gap between polls, ends the search
// through the stop flag; the clock reserve waits for the fourth ply.
TEST_F(TimeTest, PollEnforcesTheHardLimitAtAnyDepth) {
    struct Case {
        const char* what;
        TimeControl tc;
        int reserve;      // panicReserve, cs
        int lag;          // average lag, cs
        int usedMs;       // since thinkStart
        int pollGapMs;    // since the previous poll
        int depth;        // iteration depth, quarter plies
        bool stops;
    };
    const Case cases[] = {
        {"limit passed on the first ply", clocks(0, 0, 0, 1000, 1000, 50), 0, 0, 2000, 0, OnePly, true},
        {"limit not reached", clocks(0, 0, 0, 1000, 1000, 50), 0, 0, 400, 0, OnePly, false},
        // 1 s per move with 20 cs of lag: the limit is 80 cs.
        {"fixed time less the lag", clocks(0, 0, 0, 100, 100, 100), 0, 20, 850, 0, 16, true},
        {"fixed time within the lag margin", clocks(0, 0, 0, 100, 100, 100), 0, 20, 700, 0, 16, false},
        // The next poll may come 300 ms later than this one: 75 + 30 > 80.
        {"next poll would be late", clocks(0, 0, 0, 100, 100, 100), 0, 20, 750, 300, 16, true},
        {"lag takes at most half", clocks(0, 0, 0, 100, 100, 100), 0, 200, 450, 0, 16, false},
        {"lag takes at most half, passed", clocks(0, 0, 0, 100, 100, 100), 0, 200, 550, 0, 16, true},
        // A fixed move time keeps no clock: one charged below 0 stops nothing.
        {"fixed time, clock run down", clocks(0, 0, 0, -500, 100, 100), 0, 0, 300, 0, 16, false},
        // 150 cs used of 400 leaves 250, below the reserve of 300.
        {"below the reserve, third ply", clocks(0, 30000, 0, 400, 1000, 5000), 300, 0, 1500, 0, 12, false},
    };
    for (const Case& c : cases) {
        f->rs->clocks = f->clocks = c.tc;
        f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
        f->rs->clock.panicReserve = c.reserve;
        f->memory.lag.average = c.lag;
        f->rs->iterDepth = c.depth;
        f->rs->stop = StopRequest::None;
        f->th->stopFlag.store(0);
        const std::uint32_t now = gameClockMs();
        f->rs->clock.thinkStartMs = now - c.usedMs;
        startPollClock(f->rs->clock, now - c.pollGapMs);
        pollSearch(*f->rs);
        EXPECT_EQ(f->rs->stop == StopRequest::MoveNow, c.stops) << c.what;
        EXPECT_EQ(searchStopped(*f->th), c.stops) << c.what;
    }
    f->memory.lag.average = 0;
}

TEST_F(TimeTest, NoClockWhilePondering) {
    f->rs->clocks = f->clocks = clocks(0, 0, 0, 1000, 1000, 50);
    f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
    f->rs->clock.thinkStartMs = gameClockMs() - 2000;  // 200 cs used of 50
    f->rs->iterDepth = 16;
    f->rs->pondering = true;
    pollSearch(*f->rs);
    EXPECT_EQ(f->rs->stop, StopRequest::None);
    EXPECT_FALSE(searchStopped(*f->th));
}

// A move time given beside the clocks caps the move the clocks allow; it
// does not apply while pondering or analysing.
TEST_F(TimeTest, AMoveTimeBesideTheClocksCapsTheMove) {
    struct Case {
        const char* what;
        int moveTime, usedMs;
        bool pondering, analysing, stops;
    };
    const Case cases[] = {
        {"under the cap", 50, 300, false, false, false},
        {"past the cap", 50, 600, false, false, true},
        {"no cap", 0, 600, false, false, false},
        {"past the cap while pondering", 50, 600, true, false, false},
        {"past the cap while analysing", 50, 600, false, true, false},
    };
    for (const Case& c : cases) {
        f->rs->clocks = f->clocks = clocks(0, 60000, 0, 60000, 60000, 60000);
        f->rs->clock.moveTimeLimit = 60000;  // the clocks allow ten minutes
        f->limits.moveTime = c.moveTime;
        f->rs->pondering = c.pondering;
        f->rs->analysing = c.analysing;
        f->rs->stop = StopRequest::None;
        f->th->stopFlag.store(0);
        f->rs->iterDepth = 16;
        const std::uint32_t now = gameClockMs();
        f->rs->clock.thinkStartMs = now - c.usedMs;
        startPollClock(f->rs->clock, now);
        pollSearch(*f->rs);
        EXPECT_EQ(searchStopped(*f->th), c.stops) << c.what;
    }
}

TEST_F(TimeTest, PollStopsBelowTheReserve) {
    f->rs->clocks = f->clocks = clocks(0, 30000, 0, 400, 1000, 5000);
    f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
    f->rs->clock.panicReserve = 300;
    f->rs->clock.thinkStartMs = gameClockMs() - 1500;  // 150 cs used: 250 left, below the reserve
    f->rs->iterDepth = 16;
    pollSearch(*f->rs);
    EXPECT_EQ(f->rs->stop, StopRequest::MoveNow);
    EXPECT_TRUE(searchStopped(*f->th));
}

// An iteration may take minutes: input is read from the first ply on.
TEST_F(TimeTest, PollDispatchesInputAtAnyDepth) {
    static int calls;
    calls = 0;
    SearchControl control;
    control.poll = [](void*) {
        ++calls;
        return SearchEvent::Abort;
    };
    f->limits.control = &control;
    f->rs->clocks = f->clocks = clocks(0, 0, 0, 0, 0, 0);
    f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
    f->rs->iterDepth = OnePly;
    pollSearch(*f->rs);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f->rs->stop, StopRequest::Abort);
    EXPECT_TRUE(searchStopped(*f->th));
    pollSearch(*f->rs);  // a pending stop holds back further input
    EXPECT_EQ(calls, 1);
}

// The expected move arrives after 50 s of pondering on the first root move
// with a level score; sudden death, 100 s left of which 250 cs are planned.
class PonderHitTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        f->rs->clocks = f->clocks = clocks(0, 30000, 0, 10300, 10000, 30000);
        f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
        f->rs->pondering = true;
        f->rs->stop = StopRequest::PonderHit;
        f->rs->iterDepth = 20;
        f->rs->rootBest = 20;
        f->memory.lastScore = 10;
        f->rs->rootMoveNumber = 1;
        f->rs->rootFailHigh = f->rs->previousRootFailHigh = 0;
        f->rs->easyRecaptureSquare = -1;
        f->rs->startMs = gameClockMs() - 50000;
        f->memory.ponderSnapshot = {12, -300, 10};
    }
};

TEST_F(PonderHitTest, ContinuesAsTheRealSearch) {
    f->th->pvLength[0] = 0;  // no reply known: never an instant move
    pollSearch(*f->rs);
    EXPECT_FALSE(f->rs->pondering);
    EXPECT_EQ(f->rs->stop, StopRequest::None);
    EXPECT_FALSE(searchStopped(*f->th));
    EXPECT_EQ(f->rs->clock.targetTime, 250);
    EXPECT_GE(f->rs->clock.extraTime, 5000);  // the pondering counts against this move
    EXPECT_EQ(f->memory.searchSnapshot.gamePly, 12);
    EXPECT_EQ(f->memory.searchSnapshot.balance, -300);
}

TEST_F(PonderHitTest, PlaysAtOnceWhenThePonderTimeCoversTheBudget) {
    f->th->pv[0][0] = makeMoveWord(12, 28);
    f->th->pv[0][1] = makeMoveWord(52, 36);
    f->th->pvLength[0] = 2;
    pollSearch(*f->rs);
    EXPECT_FALSE(f->rs->pondering);
    EXPECT_EQ(f->rs->stop, StopRequest::MoveNow);
    EXPECT_TRUE(searchStopped(*f->th));
}

TEST_F(PonderHitTest, AFailHighKeepsTheSearchGoing) {
    f->th->pv[0][0] = makeMoveWord(12, 28);
    f->th->pv[0][1] = makeMoveWord(52, 36);
    f->th->pvLength[0] = 2;
    f->rs->previousRootFailHigh = 1;
    pollSearch(*f->rs);
    EXPECT_EQ(f->rs->stop, StopRequest::None);
    EXPECT_FALSE(searchStopped(*f->th));
}

class StopRuleTest : public TimeTest {
protected:
    void SetUp() override {
        TimeTest::SetUp();
        f->rs->clocks = f->clocks = clocks(0, 30000, 0, 20000, 20000, 3000);
        f->rs->clock.moveTimeLimit = f->rs->clocks.moveTimeLimit;  // as the search starts, before any plan
        f->rs->clock.targetTime = 1000;
        f->rs->clock.extraTime = 0;
        f->rs->clock.lowTime = 0;
        f->rs->stableScore = 0;
        f->rs->rootFailHigh = f->rs->previousRootFailHigh = 0;
        f->rs->easyRecaptureSquare = -1;
        f->rs->iterDepth = 20;
        f->th->pv[0][0] = makeMoveWord(12, 28);
        f->th->pvLength[0] = 1;
    }
    void usedCentiseconds(int cs) { f->rs->clock.thinkStartMs = gameClockMs() - std::uint32_t(cs) * 10; }
};

TEST_F(StopRuleTest, TimeRules) {
    struct Case { int used; int failHigh; int previousFailHigh; int stable; int change; bool stop; };
    const Case cases[] = {
        {1100, 1, 1, 0, 0, true},     // beyond the budget
        {900, 0, 1, 0, 0, true},      // beyond 7/8 without a fail-high
        {900, 1, 0, 0, 0, false},
        {800, 0, 0, 0, 0, true},      // beyond 6/8, no fail-high in two iterations
        {800, 0, 1, 0, 0, false},
        {600, 0, 1, 1, 0, true},      // beyond half with a stable score
        {600, 1, 1, 1, 0, false},     // a fail-high clears the stable flag
        {400, 0, 0, 1, 0, false},
        {1100, 0, 0, 1, -50, false},  // a score drop of 50 suspends the time rules
        {1100, 0, 0, 1, -49, true},
    };
    for (const Case& c : cases) {
        usedCentiseconds(c.used);
        f->rs->rootFailHigh = c.failHigh;
        f->rs->previousRootFailHigh = c.previousFailHigh;
        f->rs->stableScore = c.stable;
        EXPECT_EQ(stopAfterIteration(*f->rs, 0, c.change, 20), c.stop) << "used " << c.used << " change " << c.change;
    }
}

TEST_F(StopRuleTest, MatesForcedMovesAndModesWithoutTimeRules) {
    usedCentiseconds(10);
    f->rs->iterDepth = 12;
    EXPECT_TRUE(stopAfterIteration(*f->rs, 29995, 0, 20));
    EXPECT_TRUE(stopAfterIteration(*f->rs, -29990, 0, 20));
    EXPECT_TRUE(stopAfterIteration(*f->rs, 30, 0, 1));
    EXPECT_FALSE(stopAfterIteration(*f->rs, 30, 0, 2));
    f->rs->iterDepth = 8;
    EXPECT_FALSE(stopAfterIteration(*f->rs, 29995, 0, 1));

    f->rs->iterDepth = 20;
    usedCentiseconds(5000);
    f->limits.options.multiPv = 2;
    EXPECT_FALSE(stopAfterIteration(*f->rs, 29995, 0, 1));
    f->limits.options.multiPv = 1;
    f->rs->analysing = true;
    EXPECT_FALSE(stopAfterIteration(*f->rs, 29995, 0, 1));
    f->rs->analysing = false;
    f->rs->clocks.baseTime = 0;  // fixed time per move: only the hard limit
    EXPECT_FALSE(stopAfterIteration(*f->rs, 29995, 0, 1));
}

TEST_F(StopRuleTest, EasyRecapture) {
    usedCentiseconds(10);
    f->rs->easyRecaptureSquare = 28;  // the best move e2e4 goes there
    f->rs->iterDepth = 20;
    EXPECT_FALSE(stopAfterIteration(*f->rs, 0, 0, 20));
    f->rs->iterDepth = 24;
    f->limits.options.ponderOn = true;
    EXPECT_FALSE(stopAfterIteration(*f->rs, 0, 0, 20));  // no reply to ponder on yet
    f->th->pv[0][1] = makeMoveWord(52, 36);
    f->th->pvLength[0] = 2;
    EXPECT_TRUE(stopAfterIteration(*f->rs, 0, 0, 20));
    f->rs->easyRecaptureSquare = 27;  // the best move went elsewhere: forget it
    EXPECT_FALSE(stopAfterIteration(*f->rs, 0, 0, 20));
    EXPECT_EQ(f->rs->easyRecaptureSquare, -1);
}

TEST_F(StopRuleTest, ShortOfTime) {
    f->rs->clock.lowTime = 1;
    f->rs->iterDepth = 24;
    f->memory.lag.average = 10;
    f->rs->clocks.clock[White] = 150;
    f->rs->clocks.clock[Black] = 900;
    f->rs->clock.targetTime = 100000;  // keep the ordinary time rules out of the way
    usedCentiseconds(12);
    EXPECT_TRUE(stopAfterIteration(*f->rs, 0, 0, 20));  // under 2 s and 10 cs used
    usedCentiseconds(5);
    EXPECT_FALSE(stopAfterIteration(*f->rs, 0, 0, 20));
    f->rs->clocks.clock[White] = 1000;
    f->rs->clocks.clock[Black] = 2000;
    usedCentiseconds(200);                     // 2 x (1000 / 10) = 200
    EXPECT_TRUE(stopAfterIteration(*f->rs, 0, 0, 20));
    f->memory.lastScore = 100;                           // falling score with time to spare: go on
    EXPECT_FALSE(stopAfterIteration(*f->rs, 0, 0, 20));
    f->memory.lastScore = 0;
    f->memory.lag.average = 0;                                // no lag measured yet: no division by zero
    usedCentiseconds(5);
    EXPECT_FALSE(stopAfterIteration(*f->rs, 0, 0, 20));
}

}  // namespace
