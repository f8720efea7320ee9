// Search limits and the small amount of state the search shares with the
// protocols and game control: the clocks, the stop request, the search and
// ponder flags, the root move restriction and the input poll. These records
// live low in the house so that the search never includes the shell; the
// shell writes them and hands the search its input poll at start-up.
// All times in centiseconds unless the name says milliseconds.
#pragma once

#include <cstdint>

// Clocks and limits set by the protocols, read by time management.
struct TimeControl {
    std::int32_t movesPerControl;  // 0 for a whole-game or increment control
    std::int32_t baseTime;         // time per control
    std::int32_t increment;        // added per move
    std::int32_t clock[2];         // remaining time of white and black
    std::int32_t moveTimeLimit;    // hard limit of one move; 0 = none
    std::int32_t maxDepth;         // iteration limit in displayed plies
    std::int32_t lagEstimate;      // front-end clock loss per move, 0..200
};
extern TimeControl timeControl;

// stopRequest values. Written by the protocol handlers (from inside the
// search's poll as well) and by time management; all on the main thread.
constexpr int StopNone = 0;
constexpr int StopMoveNow = 1;  // play the best move found so far
constexpr int StopAbort = 2;    // end without a move; a pending command follows
constexpr int StopPonderHit = 3;
extern int stopRequest;

extern int searching;  // a search (also pondering or analysis) is running
extern int pondering;  // the running search is a ponder search
extern std::uint32_t thinkStart;  // game clock (ms) when this move's thinking began

// UCI "go ... searchmoves": coordinate moves separated by blanks; empty
// means every root move is searched.
constexpr int SearchMovesTextSize = 2048;
extern char searchMovesText[SearchMovesTextSize];

// Milliseconds since the current game began (restarted at every new game).
std::uint32_t gameClockMs();
void restartGameClock();

// The shell's input poll: takes at most one complete input line, logs and
// dispatches it, and returns false when no line was waiting. Never waits.
using InputPoll = bool (*)();
void setInputPoll(InputPoll poll);
// Runs the installed poll; false when none is installed or nothing was read.
bool pollInput();
