// Shared set-up of the search tests: the tables a search needs, settings as
// a UCI front end leaves them by default but with thinking output off, and a
// position record per test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "common/settings.h"
#include "search/init.h"
#include "search/input_poll.h"
#include "search/movepick.h"
#include "search/root.h"
#include "search/root_state.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/config.h"
#include "shell/game_control.h"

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

inline void prepareSearchTests() {
    static bool ready = false;
    if (!ready) {
        setDefaultSettings();
        ASSERT_TRUE(initEngineTables());
        ttResize(8);
        ready = true;
    }
    settings.optionFlags = FlagUci;
    settings.threads = 1;
    settings.multiPv = 1;
    settings.pruningType = 1;
    settings.pruningLevel = 0;
    settings.drawContempt = 0;
    settings.minEgtbDepth = 3;
    analysisMode = 0;
    gameControl.pondering = 0;
    stopRequest = StopNone;
    searchMovesText[0] = 0;
    setInputPoll(nullptr);
    testMemory() = SearchMemory{};
    SearchContext& context = testContext();
    prepareSearchContext(context, 0, White, 0);
    context.tbMaxPieces = NoTablebases;
    context.promotions = Promotions::NoBishop;
    ttClearAll();
}

// No clock: the search ends after the iteration displayed as `depth`.
inline void setFixedDepth(int depth) {
    timeControl = TimeControl{0, 0, 0, {0, 0}, 0, depth, 0};
}

// Searches the game position as game control does: the protocol's clocks
// and search moves, the tests' memory.
inline SearchResult searchGame() {
    SearchLimits limits;
    limits.clocks = &timeControl;
    limits.thinkStartMs = gameClockMs();
    limits.searchMoves = searchMovesText;
    return search(game, limits, testMemory());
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

// The generated move of the position written as `text` (coordinates), or 0.
inline Move findMove(Position& pos, const char* text) {
    Move parsed = 0;
    if (!parseCoordMove(pos, text, &parsed)) return 0;
    MoveStack& list = scratchMoves();
    resetMoveStack(list);
    genAllOrEvasions(pos, list, 0, Promotions::All);
    for (int i = list.first[0]; i < list.first[1]; ++i)
        if ((list.entry[i].move & MoveIdentity) == (parsed & MoveIdentity)) return list.entry[i].move;
    return 0;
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
    MoveStack& list = scratchMoves();
    resetMoveStack(list);
    for (int i = 0; i < length && legal; ++i) {
        genAllOrEvasions(pos, list, 0, Promotions::All);
        Move found = 0;
        for (int j = list.first[0]; j < list.first[1]; ++j)
            if ((list.entry[j].move & MoveIdentity) == (line[i] & MoveIdentity)) found = list.entry[j].move;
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
        th->root = rs.get();
        prepareSearchContext(rs->context, 0, White, 0);
    }
};
