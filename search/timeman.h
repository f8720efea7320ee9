// Time management: the budget of a move (allocateTime), the poll that reads
// input and enforces the hard limit while the search runs (pollSearch), the
// poll rate, and the rules that end the iterative deepening early.
// Times in centiseconds unless the name says milliseconds.
#pragma once

#include <cstdint>

#include "search/limits.h"

extern int targetTime;     // soft budget of this move
extern int panicReserve;   // clock reserve: below it the search stops at once
extern int avgLag;         // running average of lagEstimate
extern int extraTime;      // time spent pondering that counts against this move
extern int lowTime;        // the engine is short of time
extern int pollMask;       // poll when (node counter & pollMask) == 0
// The poll mask of a new search, until an iteration long enough to measure
// the speed sets it: about a millisecond of nodes, so that a move of a few
// centiseconds (a bullet clock running out) is not overrun before the first
// poll.
constexpr int FirstPollMask = 1023;
extern int probePollInterval;  // poll after this many tablebase probes

struct TimeBudget {
    int targetTime;
    int panicReserve;
    int moveTimeLimit;
};

// The budget for the side `me` from the clocks. gamePlies = plies played in
// the game (historyPly at the root); uci = moves to go are given directly.
// lastScore = score of the previous search (centipawns, me's view).
TimeBudget planMoveTime(const TimeControl& tc, int me, int gamePlies, bool uci, int lastScore,
                        int averageLag);

// Sets targetTime, panicReserve and timeControl.moveTimeLimit for the side
// to move at the root of the game position's search (rootSide).
void allocateTime();

// Start of every search: folds lagEstimate into avgLag (older samples fade
// after 16) and decides lowTime for the side to move.
void updateAverageLag(int lagEstimate);
void resetAverageLag();
int isLowOnTime(const TimeControl& tc, int me, int averageLag);

// After an iteration longer than 100 ms: poll every 50..100 ms of one
// thread's nodes, and after every 200 ms worth of tablebase probes.
void adaptPollRate(std::uint64_t iterationNodes, std::uint32_t elapsedMs, int probes, int threads);
void resetPollRate();
// Start of every search (game clock in ms): the poll measures the gaps
// between its calls from here, and stops a search with a hard limit once
// the next poll, as late as the longest gap so far, would come after it.
void startPollClock(std::uint32_t nowMs);

// Called by the main search thread at any depth: reads input, turns a
// ponder hit into the real search, enforces the hard time limit (less the
// average lag for a fixed time per move) and stops every search thread.
void pollSearch();
// The same while the iterations are over and the search waits for the end
// of pondering or analysis: input only, with a short sleep when none came.
void pollWhileWaiting();

// Stop rules after a completed iteration (score v, change since the previous
// iteration, number of root moves searched). True ends the iterations.
bool stopAfterIteration(int v, int scoreChange, int searchedMoves);
