// SPDX-License-Identifier: GPL-3.0-or-later
// How a caller steers a running search and hears from it. The caller hands
// the search a control record with its limits: the search polls it for
// typed events (the caller reads its input there) and reports its progress
// through the reporter the caller chose: protocol lines, nothing, or a
// record of its own. The search writes nothing outside its own records and
// its result.
#pragma once

#include <cstdint>

#include "board/types.h"

constexpr int LineMoves = 64;
// A move in SAN with its check mark, terminated.
constexpr int LineSanSize = 12;

// What the caller's poll answers. Each poll reads at most one command.
enum class SearchEvent : std::int32_t {
    NoInput,    // nothing was waiting
    Read,       // a command was read that asks nothing of the search
    MoveNow,    // play the best move found so far
    Abort,      // end without a move: the caller has other work
    PonderHit,  // the expected move came: the ponder search becomes the real one
    NewClocks,  // the limits' clocks changed: read them again
    Status,     // the caller asks where the search stands (reporter.status)
};

// Why a search ended.
enum class SearchStop : std::int32_t {
    Finished,  // its own limits: depth, time, nodes, mate, or the end of the game
    MoveNow,   // asked for its move (or out of time while asked nothing)
    Aborted,   // asked to end without a move
};

// A best line as the search found and checked it: every move is legal in
// turn from the root.
struct LineReport {
    int depth;             // displayed depth in quarter plies
    int score;             // centipawns from the root's side to move (search/values.h for mates)
    std::uint32_t timeMs;  // since the search began
    std::uint64_t nodes;
    int selDepth;  // quarter plies
    std::uint32_t tbHits;
    int length;
    Move moves[LineMoves];
    char san[LineMoves][LineSanSize];  // each move in SAN, "+" when it checks
};

// A MultiPV line as reported.
struct MultiPvLine {
    Move moves[LineMoves + 1];  // zero-terminated
    int score;
    int depth;      // displayed depth in quarter plies (depth - DisplayedDepthOffset), -1 = empty record
    int selDepth;   // quarter plies
    std::uint32_t timeMs;
    std::uint64_t nodes;
    std::uint32_t tbHits;
};

// Where the search stands, when the caller asks (SearchEvent::Status).
struct SearchStatus {
    std::uint32_t timeMs;  // since the search began
    std::uint64_t nodes;
    int depth;           // displayed plies of the running iteration
    int movesLeft;       // root moves after the current one
    int moveCount;       // root moves of the iteration
    Move currentMove;    // 0 when none
    Move bestMove;       // first move of the best line so far, 0 when none
};

// The reporter: each call may be left null (nothing is reported). Called on
// the main search thread only.
struct SearchReporter {
    void* owner = nullptr;
    // An iteration of `plies` displayed plies begins.
    void (*iterationStart)(void* owner, int plies) = nullptr;
    // A root move is searched; `number` in the display order.
    void (*currentMove)(void* owner, Move move, int number, std::uint64_t nodes) = nullptr;
    // A new best line, or an iteration's line.
    void (*bestLine)(void* owner, const LineReport& line) = nullptr;
    // The MultiPV lines, best first (`count` of them, each of depth >= 1).
    void (*multiPv)(void* owner, const MultiPvLine* lines, int count) = nullptr;
    // The ponder search became the real one.
    void (*ponderHit)(void* owner) = nullptr;
    void (*status)(void* owner, const SearchStatus& status) = nullptr;
};

// The caller's side of a running search.
struct SearchControl {
    // Reads at most one waiting command and answers what it asks of the
    // search; never waits. Null: the search hears nothing until its limits
    // end it.
    SearchEvent (*poll)(void* owner) = nullptr;
    void* owner = nullptr;
    SearchReporter reporter;
};
