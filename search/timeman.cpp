// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/timeman.h"

#include <chrono>
#include <thread>

#include "board/position.h"
#include "search/output.h"
#include "search/parallel.h"
#include "search/time_values.h"
#include "search/values.h"

// On the last three seconds the planned clock is raised to MinPlannedTime,
// which may be more than the clock itself: there the hard limit is at most
// half of what is left. Above them the rules keep it below the clock minus
// the reserve already. Never 0, which would mean no limit.
static int withinClock(int limit, int clock) {
    if (clock - UnplannedReserve < MinPlannedTime && limit > clock / 2) limit = clock / 2;
    return limit > 0 ? limit : 1;
}

TimeBudget planMoveTime(const TimeControl& tc, int me, int gamePlies, bool movesToGo, int lastScore,
                        int averageLag) {
    TimeBudget b = {0, 0, tc.moveTimeLimit};
    if (isFixedTimePerMove(tc)) {
        // Fixed time per move (or no clock): only the hard limit applies.
        // The reserve is 0 rather than whatever an earlier clock game left:
        // the clocks then equal the move time, and an old reserve of three
        // seconds would end a two-second move after its third ply.
        b.targetTime = tc.moveTimeLimit;
        return b;
    }
    int mine = tc.clock[me] - UnplannedReserve;
    if (mine < MinPlannedTime) mine = MinPlannedTime;
    const int theirs = tc.clock[me ^ 1];

    if (tc.movesPerControl == 0) {
        b.panicReserve = UnplannedReserve;
        b.targetTime = mine / SuddenDeathMoves + tc.increment;
        if (b.targetTime < MinTargetTime) b.targetTime = MinTargetTime;
        if (tc.increment == 0) {
            // Behind on the board: think less when the opponent has more time,
            // one eighth less per 20 centipawns of expected loss.
            const long long k =
                lastScore >= -ExpectedLossStep ? ShareEighths : ShareEighths - lastScore / ExpectedLossStep;
            if (theirs > k * mine / ShareEighths) {
                int scaled = int(float(mine) / float(theirs) * float(b.targetTime));
                b.targetTime = scaled < MinTargetTime ? MinTargetTime : scaled;
            }
        }
    } else {
        int movesLeft;
        if (movesToGo) {
            movesLeft = tc.movesPerControl;
        } else {
            int made = me == White ? (gamePlies + 1) / 2 : gamePlies / 2;
            movesLeft = tc.movesPerControl - made % tc.movesPerControl;
        }
        b.panicReserve = averageLag * movesLeft;
        if (b.panicReserve > mine - MinTargetTime * movesLeft) {
            b.targetTime = MinTargetTime;
            b.moveTimeLimit = withinClock(MinTargetTime, tc.clock[me]);
            return b;
        }
        mine -= b.panicReserve;
        const int per = tc.baseTime / tc.movesPerControl;
        b.targetTime = mine / movesLeft < MaxSharesPerMove * per ? mine / movesLeft : MaxSharesPerMove * per;
        if (movesLeft == 1) {
            b.moveTimeLimit = withinClock(mine, tc.clock[me]);
            return b;
        }
        b.targetTime += tc.increment;
        if (theirs > mine && tc.increment <= SmallIncrement) {
            if (b.targetTime < per / 2)
                b.targetTime /= 2;
            else if (b.targetTime < 3 * per / 4)
                b.targetTime = 3 * b.targetTime / 4;
        }
    }

    b.moveTimeLimit = HardLimitBudgets * b.targetTime;
    if (mine / HardLimitClockDivisor + b.targetTime < b.moveTimeLimit)
        b.moveTimeLimit = mine / HardLimitClockDivisor + b.targetTime;
    if (tc.increment > 0 && b.moveTimeLimit > mine) b.moveTimeLimit = mine;
    if (tc.increment <= 0 && b.moveTimeLimit > mine / 2) b.moveTimeLimit = mine / 2;
    b.moveTimeLimit = withinClock(b.moveTimeLimit, tc.clock[me]);
    return b;
}

void allocateTime(RootSearch& rs) {
    const Position& pos = rs.th->pos;
    const TimeBudget b = planMoveTime(rs.clocks, rs.rootSide, pos.historyPly - rs.th->ply, rs.limits->movesToGo,
                                      rs.memory->lastScore, rs.memory->lag.average);
    rs.clock.targetTime = b.targetTime;
    rs.clock.panicReserve = b.panicReserve;
    rs.clock.moveTimeLimit = b.moveTimeLimit;
}

void updateAverageLag(LagAverage& lag, int lagEstimate) {
    if (lagEstimate <= 0) return;
    lag.sum += lagEstimate;
    lag.count++;
    lag.average = lag.sum / lag.count;
    if (lag.count == LagSamplesKept) {
        lag.sum = lag.average;
        lag.count = 1;
    }
}

int isLowOnTime(const TimeControl& tc, int me, int averageLag) {
    if (tc.movesPerControl > 0) return 0;
    if (averageLag < LargeLag) return tc.clock[me] < (LowTimeLagFactor * averageLag + LowTimeLagBase) * LowTimeLagScale;
    return tc.clock[me] < LowTimeLargeLagClock;
}

void adaptPollRate(SearchPoll& poll, std::uint64_t iterationNodes, std::uint32_t elapsedMs, int probes,
                   int threads) {
    if (elapsedMs <= std::uint32_t(MinMeasuredIterationMs)) return;
    if (threads < 1) threads = 1;
    // Nodes one thread visits in a poll period; the mask is the largest
    // 2^n - 1 below them.
    double perPeriod = double(iterationNodes) * double(PollPeriodMs) / threads / elapsedMs;
    long long k = 2 * MinPollMask + 1;
    while (k <= perPeriod) k = 2 * k + 1;
    poll.nodeMask = int(k / 2);
    long long interval = (long long)probes * ProbePollPeriodMs / elapsedMs;
    poll.probeInterval = interval < 1 ? 1 : int(interval);
}

void startPollClock(SearchClock& clock, std::uint32_t nowMs) {
    clock.lastPollMs = nowMs;
    clock.longestPollGapMs = 0;
}

// Centiseconds the next poll may come after this one: the longest gap
// between two polls of this search, rounded up.
static int nextPollDelay(SearchClock& clock, std::uint32_t now) {
    const std::uint32_t gap = now - clock.lastPollMs;
    clock.lastPollMs = now;
    if (gap > clock.longestPollGapMs) clock.longestPollGapMs = gap;
    return int((clock.longestPollGapMs + MsPerCentisecond - 1) / MsPerCentisecond);
}

// A ponder hit: the opponent played the expected move and the ponder search
// becomes the real one. True when the move should be played at once.
static bool takePonderHit(RootSearch& rs) {
    const std::uint32_t now = gameClockMs();
    SearchClock& clock = rs.clock;
    const SearchThread& th = *rs.th;
    reportPonderHit(rs);
    clock.thinkStartMs = now;
    if (rs.clocks.moveTimeLimit != 0) {
        int s = rs.rootBest != -MateScore ? rs.rootBest : rs.previousIterationScore;
        allocateTime(rs);
        if (s >= PonderCreditLowest && s <= PonderCreditHighest && s > rs.memory->lastScore - PonderCreditDrop)
            clock.extraTime = int((now - rs.startMs) / MsPerCentisecond);
    }
    rs.pondering = false;
    rs.memory->searchSnapshot = rs.memory->ponderSnapshot;
    if (th.pvLength[0] < 2 || rs.rootMoveNumber != 1) return false;
    if (toSquare(th.pv[0][0]) == rs.easyRecaptureSquare) return true;
    return clock.extraTime > clock.targetTime && !rs.rootFailHigh && !rs.previousRootFailHigh;
}

// Acts on the stop request: a ponder hit, the hard time limit (t against
// limit), and finally the stop of every search thread.
static void handleStopRequest(RootSearch& rs, int t, int limit) {
    if (rs.stop == StopRequest::PonderHit) {
        if (!takePonderHit(rs)) {
            rs.stop = StopRequest::None;
            return;
        }
        rs.stop = StopRequest::MoveNow;
    }
    if (rs.stop == StopRequest::None) {
        if (t <= limit) return;
        rs.stop = StopRequest::MoveNow;
    }
    stopSearchThreads(*rs.th);
}

// One poll of the caller's control: at most one command is read, and what
// it asks of the search is noted. False when no command was waiting.
static bool takeEvent(RootSearch& rs) {
    const SearchControl* control = rs.limits->control;
    if (control == nullptr || control->poll == nullptr) return false;
    switch (control->poll(control->owner)) {
    case SearchEvent::NoInput:
        return false;
    case SearchEvent::Read:
        break;
    case SearchEvent::MoveNow:
        rs.stop = StopRequest::MoveNow;
        break;
    case SearchEvent::Abort:
        rs.stop = StopRequest::Abort;
        break;
    case SearchEvent::PonderHit:
        rs.stop = StopRequest::PonderHit;
        break;
    case SearchEvent::NewClocks:
        rs.clocks = *rs.limits->clocks;
        break;
    case SearchEvent::Status:
        reportStatus(rs);
        break;
    }
    return true;
}

// Fixed time per move: the move must reach the front end within the given
// time, so the measured lag comes off the limit, but never more than half
// of it.
static int fixedMoveLimit(int given, int averageLag) {
    const int lag = averageLag < given / 2 ? averageLag : given / 2;
    return given - lag > 0 ? given - lag : 1;
}

// The node limit counts the nodes of the finished root moves and those the
// main thread's record holds of the current one (a helper's nodes join it
// when its split point ends). Like the clock, it is not read while pondering
// or analysing: only a command ends those.
static bool nodeLimitReached(const RootSearch& rs) {
    const std::uint64_t limit = rs.limits->nodes;
    if (limit == 0 || rs.pondering || rs.analysing) return false;
    return rs.totalNodes + std::uint64_t(std::uint32_t(rs.th->nodes)) >= limit;
}

// Input and the hard limit are read at every poll, whatever the depth: an
// iteration may take minutes in a position with a lot of material. The
// limit is brought forward by the time the next poll may take, so that it
// is kept rather than passed by up to one poll interval.
void pollSearch(RootSearch& rs) {
    const std::uint32_t now = gameClockMs();
    SearchClock& clock = rs.clock;
    const TimeControl& tc = rs.clocks;
    const int pollDelay = nextPollDelay(clock, now);
    int t = 0, limit = 0;
    if (clock.moveTimeLimit != 0 && !rs.pondering) {
        const int used = int((now - clock.thinkStartMs) / MsPerCentisecond);
        t = used + clock.extraTime;
        if (isFixedTimePerMove(tc)) {
            // No clock runs down: the engine's own clock is not charged
            // against a fixed move time.
            limit = fixedMoveLimit(clock.moveTimeLimit, rs.memory->lag.average) - pollDelay;
        } else if (rs.iterDepth > ReserveStopDepth && tc.clock[rs.rootSide] - used < clock.panicReserve) {
            // A clock below the reserve stops the search once a centisecond
            // is used, but not in the first three plies: a move from them
            // is worth the few centiseconds, and the hard limit bounds them.
            limit = 0;
        } else {
            limit = clock.moveTimeLimit - pollDelay;
        }
    }
    // A move time given beside the clocks caps whatever they allow.
    const int cap = rs.limits->moveTime;
    if (cap != 0 && !rs.pondering && !rs.analysing) {
        const int capLimit = fixedMoveLimit(cap, rs.memory->lag.average) - pollDelay;
        if (clock.moveTimeLimit == 0 || capLimit < limit) {
            t = int((now - clock.thinkStartMs) / MsPerCentisecond) + clock.extraTime;
            limit = capLimit;
        }
    }
    if (rs.stop == StopRequest::None) takeEvent(rs);
    if (rs.stop == StopRequest::None && nodeLimitReached(rs)) rs.stop = StopRequest::MoveNow;
    handleStopRequest(rs, t, limit);
}

void pollWhileWaiting(RootSearch& rs) {
    if (rs.stop == StopRequest::None && !takeEvent(rs))
        std::this_thread::sleep_for(std::chrono::milliseconds(WaitingPollSleepMs));
    handleStopRequest(rs, 0, 0);
}

bool stopAfterIteration(RootSearch& rs, int v, int scoreChange, int searchedMoves) {
    const TimeControl& tc = rs.clocks;
    const SearchClock& clock = rs.clock;
    // A mate limit: the side to move mates in at most so many moves. From
    // the iteration of three plies on, whose line is printed.
    const int mateMoves = rs.limits->mateMoves;
    if (mateMoves > 0 && rs.iterDepth >= EarlyStopDepth && v > MateBound && movesToMate(v) <= mateMoves)
        return true;
    if (isFixedTimePerMove(tc) || rs.analysing || rs.limits->options.multiPv > 1) return false;
    const int me = rs.rootSide;
    const int targetTime = clock.targetTime;
    const int t = int((gameClockMs() - clock.thinkStartMs) / MsPerCentisecond) + clock.extraTime;
    if (rs.rootFailHigh) rs.stableScore = 0;

    if (scoreChange <= -ScoreDropKeepsThinking) {
        rs.stableScore = 0;
    } else if (!rs.pondering) {
        if (t > targetTime) return true;
        if (t > NoFailHighEighths * targetTime / BudgetEighths && !rs.rootFailHigh) return true;
        if (t > SteadyEighths * targetTime / BudgetEighths && !rs.rootFailHigh && !rs.previousRootFailHigh)
            return true;
        if (t > StableEighths * targetTime / BudgetEighths && rs.stableScore) return true;
    }

    const int iterDepth = rs.iterDepth;
    if (iterDepth >= EarlyStopDepth && isMateScore(v)) return true;
    if (searchedMoves == 1 && iterDepth >= EarlyStopDepth && !rs.pondering) return true;

    const SearchThread& th = *rs.th;
    if (rs.easyRecaptureSquare >= 0) {
        if (toSquare(th.pv[0][0]) == rs.easyRecaptureSquare) {
            if (!rs.pondering && iterDepth >= EasyRecaptureStopDepth &&
                (!rs.limits->options.ponderOn || th.pvLength[0] > 1))
                return true;
        } else {
            rs.easyRecaptureSquare = -1;
        }
    }

    if (clock.lowTime && iterDepth > LowTimeStopDepth && !rs.pondering) {
        if (rs.context.tbMaxPieces == DrawnTablebaseRoot) return true;
        const int myClock = tc.clock[me];
        const int averageLag = rs.memory->lag.average;
        if (myClock < tc.clock[me ^ 1] && iterDepth >= LowTimeBehindDepth) {
            const int lag = averageLag > 0 ? averageLag : 1;  // no lag sample yet: no division by 0
            if (v < rs.memory->lastScore - LowTimeScoreDrop && myClock >= LowTimeLagsInReserve * averageLag)
                return false;
            if ((myClock < LowTimeClock && t >= LowTimeMinUse) || t >= LowTimeLagShares * (myClock / lag))
                return true;
        }
    }
    return false;
}
