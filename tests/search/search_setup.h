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
#include "search/limits.h"
#include "search/movepick.h"
#include "search/root.h"
#include "search/search.h"
#include "search/timeman.h"
#include "search/tt.h"
#include "shell/config.h"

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
    iterDepth = 4;
    targetTime = 0;
    extraTime = 0;
    resetPollRate();
    resetAverageLag();
    resetSearchForNewGame();
    prepareSearchTables(0, White, 0);
    ttClearAll();
}

// No clock: the search ends after the iteration displayed as `depth`.
inline void setFixedDepth(int depth) {
    timeControl = TimeControl{0, 0, 0, {0, 0}, 0, depth, 0};
}

// A fresh record for node-level tests: the position set up, search state
// at the root, main thread, not stopped.
inline std::unique_ptr<Position> positionFromFen(const char* fen) {
    auto pos = std::make_unique<Position>();
    setPositionFromFenOn(*pos, fen);
    pos->ply = 0;
    pos->firstMove[0] = 0;
    pos->threadNumber = 0;
    pos->stopFlag.store(0);
    return pos;
}

// The generated move of the position written as `text` (coordinates), or 0.
inline Move findMove(Position& pos, const char* text) {
    Move parsed = 0;
    if (!parseCoordMove(pos, text, &parsed)) return 0;
    genAllOrEvasions(pos, Promotions::All);
    for (int i = pos.firstMove[pos.ply]; i < pos.firstMove[pos.ply + 1]; ++i)
        if ((pos.moveList[i].move & MoveIdentity) == (parsed & MoveIdentity)) return pos.moveList[i].move;
    return 0;
}

// Plays moves given in coordinates; the record is then a search root again
// (ply 0) with the moves in its history. False when a move is not legal.
inline bool playMoves(Position& pos, std::initializer_list<const char*> moves) {
    for (const char* text : moves) {
        Move m = findMove(pos, text);
        if (!m || !makeMove(pos, m)) return false;
    }
    pos.ply = 0;
    pos.firstMove[0] = 0;
    return true;
}

// True when every move of the line can be played in turn from pos: each is
// one of the generated moves and makeMove accepts it. The record is left as
// it was.
inline bool lineIsLegal(Position& pos, const Move* line, int length) {
    int made = 0;
    bool legal = true;
    for (int i = 0; i < length && legal; ++i) {
        genAllOrEvasions(pos, Promotions::All);
        Move found = 0;
        for (int j = pos.firstMove[pos.ply]; j < pos.firstMove[pos.ply + 1]; ++j)
            if ((pos.moveList[j].move & MoveIdentity) == (line[i] & MoveIdentity)) found = pos.moveList[j].move;
        legal = found != 0 && makeMove(pos, found);
        if (legal) ++made;
    }
    while (made-- > 0) unmakeMove(pos);
    return legal;
}
