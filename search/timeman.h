// SPDX-License-Identifier: GPL-3.0-or-later
// Time management: the budget of a move (allocateTime), the poll that reads
// input and enforces the hard limit while the search runs (pollSearch), the
// poll rate, and the rules that end the iterative deepening early. Each
// works on the root search record of the running call.
// Times in centiseconds unless the name says milliseconds.
#pragma once

#include <cstdint>

#include "common/game_state.h"
#include "search/root_state.h"

struct TimeBudget {
    int targetTime;
    int panicReserve;
    int moveTimeLimit;
};

// The budget for the side `me` from the clocks. gamePlies = plies played in
// the game (historyPly at the root); movesToGo = the clocks' movesPerControl
// counts the moves left to the control (UCI), not a control's length.
// lastScore = score of the previous search (centipawns, me's view).
TimeBudget planMoveTime(const TimeControl& tc, int me, int gamePlies, bool movesToGo, int lastScore,
                        int averageLag);

// Sets the clock's targetTime, panicReserve and moveTimeLimit for the side
// to move at the root (rootSide), from the limits' clocks.
void allocateTime(RootSearch& rs);

// Start of every search: folds lagEstimate into the average (older samples
// fade after LagSamplesKept).
void updateAverageLag(LagAverage& lag, int lagEstimate);
int isLowOnTime(const TimeControl& tc, int me, int averageLag);

// After an iteration longer than 100 ms: poll every 50..100 ms of one
// thread's nodes, and after every 200 ms worth of tablebase probes.
void adaptPollRate(SearchPoll& poll, std::uint64_t iterationNodes, std::uint32_t elapsedMs, int probes,
                   int threads);
// Start of every search (game clock in ms): the poll measures the gaps
// between its calls from here, and stops a search with a hard limit once
// the next poll, as late as the longest gap so far, would come after it.
void startPollClock(SearchClock& clock, std::uint32_t nowMs);

// Called by the main search thread at any depth (the root search's poll
// handler): polls the caller's control for an event, turns a ponder hit into
// the real search, enforces the hard time limit (less the average lag for a
// fixed time per move) and the node limit, and stops every search thread.
void pollSearch(RootSearch& rs);
// The same while the iterations are over and the search waits for the end
// of pondering or analysis: events only, with a short sleep when no input came.
void pollWhileWaiting(RootSearch& rs);

// Stop rules after a completed iteration (score v, change since the previous
// iteration, number of root moves searched). True ends the iterations.
bool stopAfterIteration(RootSearch& rs, int v, int scoreChange, int searchedMoves);
