// SPDX-License-Identifier: GPL-3.0-or-later
// The constants of time management, named once with their units: the
// budget of a move, the stop rules after an iteration, the poll rate and
// the ponder hit. Times in centiseconds unless the name says milliseconds;
// scores in centipawns; depths in quarter plies (search/values.h).
#pragma once

#include "search/values.h"

constexpr int MsPerCentisecond = 10;

// The budget of a move.
constexpr int UnplannedReserve = 300;      // the last three seconds are never planned
constexpr int MinPlannedTime = 20;         // the clock planned with is never below this
constexpr int SuddenDeathMoves = 40;       // a control without moves to go is planned as 40 more moves
constexpr int MinTargetTime = 5;           // the smallest budget, and what a control short of time gets
constexpr int ShareEighths = 8;            // the share a richer opponent reduces, in eighths ...
constexpr int ExpectedLossStep = 20;       // ... one eighth less per this much expected loss (centipawns)
constexpr int MaxSharesPerMove = 2;        // a move takes at most twice the control's share
constexpr int SmallIncrement = 100;        // up to this increment a richer opponent shortens the budget
constexpr int HardLimitBudgets = 6;        // the hard limit: at most six budgets,
constexpr int HardLimitClockDivisor = 3;   // and at most a third of the clock plus one budget

// Short of time in a control without moves to go: the clock is below
// (LowTimeLagFactor x lag + LowTimeLagBase) x LowTimeLagScale while the lag
// is below LargeLag, else below LowTimeLargeLagClock.
constexpr int LargeLag = 45;
constexpr int LowTimeLagFactor = 5;
constexpr int LowTimeLagBase = 25;
constexpr int LowTimeLagScale = 8;
constexpr int LowTimeLargeLagClock = 2000;

// Stop rules after an iteration. The budget is measured in eighths: past
// seven eighths without a fail high, six without one in two iterations, and
// half of it with a stable score, the next iteration is not begun.
constexpr int BudgetEighths = 8;
constexpr int NoFailHighEighths = 7;
constexpr int SteadyEighths = 6;
constexpr int StableEighths = 4;
constexpr int ScoreDropKeepsThinking = 50;          // centipawns lost since the last iteration
constexpr int EarlyStopDepth = 3 * OnePly;          // mates and single moves stop from here
constexpr int ReserveStopDepth = 3 * OnePly;        // below the reserve the poll stops beyond this
constexpr int EasyRecaptureStopDepth = 6 * OnePly;
constexpr int LowTimeStopDepth = 2 * OnePly;        // short of time, stop rules beyond this depth
constexpr int LowTimeBehindDepth = 6 * OnePly;      // and behind on the clock from this one
constexpr int LowTimeScoreDrop = 25;                // centipawns: a falling score may go on
constexpr int LowTimeLagsInReserve = 10;            // ... while the clock holds ten lags
constexpr int LowTimeClock = 200;                   // under two seconds ...
constexpr int LowTimeMinUse = 10;                   // ... a tenth of a second is enough
constexpr int LowTimeLagShares = 2;                 // else twice the clock's share per lag

// The ponder hit: time spent pondering counts against the move when the
// score is level (within these bounds, centipawns) and has not dropped.
constexpr int PonderCreditLowest = -99;
constexpr int PonderCreditHighest = 199;
constexpr int PonderCreditDrop = 15;

// The poll rate: measured after an iteration longer than
// MinMeasuredIterationMs, a poll every 50..100 ms of one thread's nodes
// (the mask never below MinPollMask), and one after every
// ProbePollPeriodMs worth of tablebase probes.
constexpr int MinMeasuredIterationMs = 100;
constexpr int PollPeriodMs = 100;
constexpr int MinPollMask = 7;
constexpr int ProbePollPeriodMs = 200;
constexpr int WaitingPollSleepMs = 5;  // the wait for the end of pondering or analysis, between polls
