// The game state shared by the protocol handlers, the main loop and the
// search: what the front end asked for (pending command and move), the time
// inputs, the stop request and the game clock. The handlers only record
// requests here; the main loop and the search act on them.
#pragma once

#include <atomic>
#include <cstdint>

// Commands left by the protocol handlers for the main loop.
enum PendingCommand : std::int32_t {
    CommandNone = 0,
    CommandNewGame = 1,
    CommandTakeBack = 2,
    CommandGo = 6,
    CommandForce = 7,
    CommandSetPosition = 9,
    CommandAnalyze = 10,
    CommandQuit = 11,
};

// Values of stopRequest.
enum StopRequest : std::int32_t {
    StopNone = 0,
    StopMoveNow = 1,    // play the best move found so far
    StopAbort = 2,      // end the search without a move; the main loop runs the pending command
    StopPonderHit = 3,  // the expected move came: the ponder search becomes the real search
};

constexpr int CommandArgumentSize = 128;  // bytes including the terminator

// A move received from the front end; from = to = -1 when none.
struct PendingMove {
    std::int32_t from;  // 0 = a1 .. 63 = h8
    std::int32_t to;
    std::int32_t promotion;  // letter as received, 0 when none
};

// After a book move, and in a new game, the book is asked again until this
// many moves in a row had to be searched.
constexpr std::int32_t BookTries = 3;

struct GameControl {
    std::int32_t engineColour;  // 0 white, 1 black, 6 none
    std::int32_t forceMode;
    std::int32_t gameOver;
    std::int32_t pendingCommand;  // PendingCommand
    char commandArgument[CommandArgumentSize];
    PendingMove pendingMove;
    std::int32_t pondering;    // also cleared by the search at a ponder hit
    std::uint32_t ponderMove;  // move word
    std::int32_t bookTries;  // searched moves left before the book is no longer asked
    std::int32_t lastBookPly;
    std::int32_t resignCount;
    std::int32_t lastPlyIndex;        // historyPly - 1 after each move, -1 after a new game
    std::int32_t savedMoveTimeLimit;  // centiseconds, while analysing
    std::int32_t savedMaxDepth;       // plies, while analysing
    std::uint32_t thinkStart;         // game clock (ms) when thinking began
};

// Time inputs; every time in centiseconds.
struct TimeControl {
    std::int32_t movesPerControl;  // 0 for a whole-game or increment control
    std::int32_t baseTime;
    std::int32_t increment;
    std::int32_t clock[2];       // white, black
    std::int32_t moveTimeLimit;  // 0 = none
    std::int32_t maxDepth;       // plies
    std::int32_t lagEstimate;    // 0..MaxLagEstimate
};

// A fresh start's fixed time per move, before any time control.
constexpr std::int32_t DefaultMoveTime = 500;  // centiseconds
// The lag: clock the front end's reports lose against the engine's own
// bookkeeping (shell/clock_words.h estimates it).
constexpr std::int32_t InitialLagEstimate = 20;  // a new game's, before any clock word
constexpr std::int32_t MaxLagEstimate = 200;

// Every clock word is held within these bounds where it enters, and the
// clocks kept by the engine stay within +-MaxClockCentiseconds, so that the
// budget arithmetic (six times a share plus an increment) cannot leave the
// 32-bit range.
constexpr std::int32_t MaxClockCentiseconds = 100 * 3600 * 100;  // 100 hours
constexpr std::int32_t MaxMovesPerControl = 10000;               // more than any game has moves
constexpr std::int32_t saturateClock(long long cs) {
    return cs > MaxClockCentiseconds    ? MaxClockCentiseconds
           : cs < -MaxClockCentiseconds ? -MaxClockCentiseconds
                                        : std::int32_t(cs);
}

// Fixed time per move (or no clock at all): no control, base time or
// increment, so only the hard limit `moveTimeLimit` ends the search.
constexpr bool isFixedTimePerMove(const TimeControl& tc) {
    return tc.movesPerControl == 0 && tc.baseTime == 0 && tc.increment == 0;
}

extern GameControl gameControl;
extern TimeControl timeControl;
extern std::atomic<std::int32_t> stopRequest;  // StopRequest
extern std::int32_t searching;                 // a search of any kind is running

// Milliseconds since the current game began.
std::uint32_t gameClockMs();
void restartGameClock();
