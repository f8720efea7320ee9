// SPDX-License-Identifier: GPL-3.0-or-later
// Shared set-up of the search tests: the tables a search needs, the options
// and control the tests' searches are given, and a position record per test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "board/attacks.h"
#include "board/legal.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "common/settings.h"
#include "search/init.h"
#include "search/movepick.h"
#include "search/root.h"
#include "search/root_state.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/config.h"
#include "shell/game_control.h"
#include "shell/search_lines.h"

// The search context of node-level tests: no contempt, pruning level 0,
// no tablebases, the promotions play uses.
inline SearchContext& testContext() {
    static SearchContext context;
    return context;
}

// What the tests' searches remember of each other, like a game.
inline SearchMemory& testMemory() {
    static SearchMemory memory;
    return memory;
}

// How the tests' searches play: the engine's defaults, one thread.
inline SearchOptions& testOptions() {
    static SearchOptions options;
    return options;
}

// The position and the clocks the tests' searches are given, as a game
// would give them.
inline Position& testPosition() {
    static Position pos;
    return pos;
}
inline TimeControl& testClocks() {
    static TimeControl clocks;
    return clocks;
}

// The tests' poll and reporter: none unless a test installs them.
inline SearchControl& testControl() {
    static SearchControl control;
    return control;
}

inline void prepareSearchTests() {
    static bool ready = false;
    if (!ready) {
        setDefaultSettings();
        ASSERT_TRUE(initEngineTables(settings));
        ttResize(8);
        ready = true;
    }
    testOptions() = SearchOptions{};
    testControl() = SearchControl{};
    testMemory() = SearchMemory{};
    SearchContext& context = testContext();
    prepareSearchContext(context, SearchOptions{}, White);
    context.tbMaxPieces = NoTablebases;
    context.promotions = Promotions::NoBishop;
    ttClearAll();
}

// The tests' searches report in the UCI protocol's lines, printed with
// `post` (the progress lines are printed without it).
inline void reportInUci(bool post) {
    settings.optionFlags = FlagUci | (post ? FlagPost : 0);
    testControl().reporter = protocolReporter(theGame);
}

// No clock: the search ends after the iteration displayed as `depth`.
inline void setFixedDepth(int depth) {
    testClocks() = TimeControl{0, 0, 0, {0, 0}, 0, depth, 0};
}

// Searches the tests' position through the call: the tests' clocks,
// options, control and memory; `ponder` for a ponder search.
inline SearchResult searchGame(bool ponder = false, const Move* searchMoves = nullptr) {
    SearchLimits limits;
    limits.clocks = &testClocks();
    limits.thinkStartMs = gameClockMs();
    limits.searchMoves = searchMoves;
    limits.ponder = ponder;
    limits.options = testOptions();
    limits.control = &testControl();
    return search(testPosition(), limits, testMemory());
}

// A fresh record for node-level tests: the position set up, search state
// at the root, the tests' context, no poll (as a helper's record), not
// stopped.
inline std::unique_ptr<SearchThread> threadFromFen(const char* fen) {
    auto th = std::make_unique<SearchThread>();
    setPositionFromFenOn(th->pos, fen);
    th->ply = 0;
    resetMoveStack(th->list);
    th->threadNumber = 0;
    th->context = &testContext();
    th->poll = nullptr;
    th->split.owner = th.get();
    th->stopFlag.store(0);
    return th;
}

// A move stack for the helpers below: tests run on the main thread.
inline MoveStack& scratchMoves() {
    static MoveStack moves;
    return moves;
}

// The legal move of the position written as `text` (coordinates), or 0.
inline Move findMove(Position& pos, const char* text) {
    Move parsed = 0;
    if (!parseCoordMove(pos, text, &parsed)) return 0;
    return findLegalMove(pos, parsed);
}

// Plays moves given in coordinates; the record is then a search root again
// (ply 0) with the moves in its history. False when a move is not legal.
inline bool playMoves(SearchThread& th, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        Move m = findMove(th.pos, text);
        if (!m || !makeMove(th.pos, m)) return false;
    }
    th.ply = 0;
    resetMoveStack(th.list);
    return true;
}

// True when every move of the line can be played in turn from pos: each is
// one of the generated moves and makeMove accepts it. The record is left as
// it was.
inline bool lineIsLegal(Position& pos, const Move* line, int length) {
    int made = 0;
    bool legal = true;
    for (int i = 0; i < length && legal; ++i) {
        const Move found = findLegalMove(pos, line[i]);
        legal = found != 0 && makeMove(pos, found);
        if (legal) ++made;
    }
    while (made-- > 0) unmakeMove(pos);
    return legal;
}

// The zero-terminated line of a search result.
inline int lineLength(const SearchResult& result) {
    int n = 0;
    while (n < LineMoves && result.line[n]) ++n;
    return n;
}

// A root search record as a call sets it up, over a root record of its own
// and clocks of the test's own: for tests of the poll, the stop rules and the
// printed lines.
struct RootFixture {
    std::unique_ptr<SearchThread> th;
    TimeControl clocks{};
    SearchLimits limits;
    SearchMemory memory;
    std::unique_ptr<RootSearch> rs = std::make_unique<RootSearch>();

    explicit RootFixture(const char* fen) : th(threadFromFen(fen)) {
        limits.clocks = &clocks;
        rs->th = th.get();
        rs->limits = &limits;
        rs->memory = &memory;
        rs->iterDepth = 4;
        rs->rootBest = -MateScore;
        th->context = &rs->context;
        th->poll = &rs->poll;
        prepareSearchContext(rs->context, SearchOptions{}, White);
    }
};
