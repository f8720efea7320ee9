// SPDX-License-Identifier: GPL-3.0-or-later
// The records of one search call. A caller gives the limits (what the
// protocol's "go", "st", "level" and clock words asked for) and the memory it
// keeps between the searches of a game; the main thread owns the root search
// record for the length of the call, with the iteration, root and clock
// state in it; the call returns the result.
#pragma once

#include <cstdint>

#include "board/types.h"
#include "common/game_state.h"
#include "search/control.h"
#include "search/poll.h"
#include "search/thread.h"

constexpr int MaxMultiPv = 5;
constexpr int MaxRootMoves = 256;  // more than any position has legal moves

// How the search plays, fixed for one call: the user's options.
struct SearchOptions {
    int threads = 1;       // 1 .. MaxSearchThreads
    int multiPv = 1;       // lines searched with a full window
    int pruningLevel = 0;  // centipawns off the razor margins
    int pruningType = 1;   // 0 Normal, 1 Smart
    int drawContempt = 0;  // centipawns
    int minEgtbDepth = 3;  // plies: the smallest remaining depth that probes the largest tables
    bool ponderOn = false;      // the engine ponders: an easy recapture waits for its reply move
    bool preserveHash = false;  // keep the table when the side searched for changes
};

// What a caller asks of a search.
struct SearchLimits {
    // The protocol's time inputs (centiseconds), never written by the search.
    // Read at the start and again at a NewClocks event: xboard sends its
    // clocks before the move that turns pondering into thinking.
    const TimeControl* clocks = nullptr;
    // The clocks' movesPerControl counts the moves left to the control (UCI
    // "movestogo"), not the length of each control (xboard "level").
    bool movesToGo = false;
    std::uint32_t thinkStartMs = 0;  // game clock when thinking on this move began
    // The root moves to search (UCI "searchmoves"), zero-terminated; an
    // empty list means all.
    const Move* searchMoves = nullptr;
    // UCI "go nodes": the search stops at the first poll once it has visited
    // this many nodes (0 = no limit). Not while pondering or analysing, which
    // only a command ends.
    std::uint64_t nodes = 0;
    // UCI "go mate": the search stops once it has proven a mate in at most
    // this many moves for the side to move (0 = no limit).
    int mateMoves = 0;
    // A hard limit on the move beside whatever the clocks allow (UCI
    // "movetime" with the clocks), centiseconds; 0 = none. Not while
    // pondering or analysing.
    int moveTime = 0;
    // A ponder search: it thinks on the opponent's time until a ponder hit
    // or a command ends it; its clock is not read before a hit.
    bool ponder = false;
    // Analysis: no time limit, every promotion played, ended only by a command.
    bool analyse = false;
    // A root move whose own score the search finds beside the best move's,
    // with an open window in every iteration (an annotator's move played);
    // 0 for none. Nothing else of the search changes with it.
    Move scoredMove = 0;
    SearchOptions options;
    // The caller's poll and reporter; a default record hears nothing and reports nothing.
    SearchControl* control = nullptr;
};

// Material and game ply remembered at a search, to spot an easy recapture
// two plies later. The ponder copy also keeps the score before pondering.
struct SearchSnapshot {
    int gamePly = -1;  // historyPly, -1 before the first search
    int balance = 0;   // own minus opponent's nonPawnMaterial
    int lastScore = 0;
};

// Running average of the protocols' lag estimates (centiseconds); older
// samples fade after LagSamplesKept.
struct LagAverage {
    int sum = 0;
    int count = 0;
    int average = 0;
};
constexpr int LagSamplesKept = 16;

// What a game keeps from one search to the next.
struct SearchMemory {
    int lastScore = 0;              // score of the last finished search, centipawns
    int previousSide = NoColour;    // side searched for last; none after a new game
    SearchSnapshot searchSnapshot;  // at the last search of the engine's own move
    SearchSnapshot ponderSnapshot;  // at the last ponder search
    LagAverage lag;
};

// The scored root move and the best move, both from the last iteration that
// finished: the two scores come from one search to one depth, so the best
// is never below the move (centipawns from the side to move's view).
struct ScoredMove {
    bool found = false;  // no iteration finished with the move searched
    int score = 0;
    int bestScore = 0;
    int depth = 0;  // displayed plies of that iteration
    Move bestLine[LineMoves + 1] = {};
};

// What a search returns.
struct SearchResult {
    Move bestMove = 0;    // 0 when the search found none (no legal move, or stopped at once)
    Move ponderMove = 0;  // the reply the best line expects, 0 when none
    int score = 0;        // centipawns from the side to move's view (search/values.h for mates)
    int depth = 0;        // displayed plies of the last iteration begun
    std::uint64_t nodes = 0;
    std::uint32_t thinkStartMs = 0;  // game clock when thinking began (a ponder hit moves it)
    int rootMoves = 0;               // legal root moves the search was allowed to search
    Move line[LineMoves + 1] = {};   // the best line, zero-terminated
    // With MultiPV: the lines of the last iteration, best first; depth -1
    // marks the first empty record.
    MultiPvLine multiPv[MaxMultiPv] = {};
    SearchStop stop = SearchStop::Finished;
    // Still a ponder search at its end: no ponder hit came.
    bool pondering = false;
    ScoredMove scored;  // when the limits named a scored move
};

// The time budget of the move and the poll's clock, in centiseconds unless
// the name says milliseconds.
struct SearchClock {
    int targetTime = 0;     // soft budget of this move
    int panicReserve = 0;   // clock reserve: below it the search stops at once
    int moveTimeLimit = 0;  // hard limit, 0 = none
    int extraTime = 0;      // time spent pondering that counts against this move
    int lowTime = 0;        // the engine is short of time
    std::uint32_t thinkStartMs = 0;    // game clock when thinking began
    std::uint32_t lastPollMs = 0;        // game clock of the latest poll of this search
    std::uint32_t longestPollGapMs = 0;  // longest time between two polls of this search
};

// A stop the main thread has asked for; its search threads stop through
// their own flags.
enum class StopRequest : std::int32_t {
    None,
    MoveNow,    // play the best move found so far
    Abort,      // end the search without a move
    PonderHit,  // the expected move came: the ponder search becomes the real search
};

// The root search of one call, owned by the main thread for its length.
struct RootSearch {
    SearchThread* th = nullptr;  // the main thread's root record
    const SearchLimits* limits = nullptr;
    SearchMemory* memory = nullptr;
    SearchReporter reporter;  // the control's, or a silent one
    TimeControl clocks{};     // the limits' clocks as last read
    bool pondering = false;   // a ponder search until its ponder hit
    bool analysing = false;
    StopRequest stop = StopRequest::None;
    SearchContext context;
    SearchPoll poll;
    SearchClock clock;

    int iterDepth = 0;               // depth of the running iteration, quarter plies
    int rootBest = 0;                // best score of this iteration, -MateScore before any
    int previousIterationScore = 0;
    int rootFailHigh = 0;            // a later root move failed high in this iteration
    int previousRootFailHigh = 0;
    int stableScore = 0;             // no fail-high and no score drop so far
    int rootMoveNumber = 0;          // 1-based number of the root move being searched
    int rootMoveCount = 0;
    int movesToSearch = 0;           // legal root moves allowed by searchmoves
    int easyRecaptureSquare = -1;    // -1 when none
    int rootSide = White;            // side to move at the root
    int gameEnd = 0;                 // the root has no move, or the fifty-move rule ended the game
    int rootEval = 0;                // static evaluation of the root, centipawns
    std::uint64_t totalNodes = 0;    // nodes of the whole search
    std::uint32_t startMs = 0;       // game clock when the search began
    Move savedLine[LineMoves + 1] = {};   // best line of the last completed iteration
    Move displayList[MaxRootMoves + 1] = {};  // legal root moves in display order
    MultiPvLine multiPvLines[MaxMultiPv] = {};
    LineReport line{};  // the best line as last reported
    // The scored move's value in the running iteration (-MateScore before
    // it is searched) and the record of the last finished one.
    int scoredValue = 0;
    ScoredMove scored;
    // Printing checks the best line by generating moves above the lists in
    // use, whose slots still hold scores the quiescence search reads: they
    // are saved here and put back, so that printing never changes the search.
    MoveStack savedLists;
};
