// SPDX-License-Identifier: GPL-3.0-or-later
// Shared helpers of the board tests (and of the other tests that play moves
// on a board): positions and move stacks on the heap, the generated moves of
// a position, comparison of two records' board state, make/unmake that check
// the record after every step, and the perft data file.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/move_list.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "tools/perft.h"

namespace board_test {

// A Position is about 100 KB: tests keep theirs on the heap, zeroed.
inline std::unique_ptr<Position> newPosition() {
    return std::unique_ptr<Position>(new Position());
}

inline std::unique_ptr<Position> positionFromFen(const char* fen) {
    auto pos = newPosition();
    EXPECT_TRUE(setPositionFromFenOn(*pos, fen)) << fen;
    return pos;
}

// A MoveStack is about 25 KB: on the heap too, zeroed, so its root list
// starts at the first slot.
inline std::unique_ptr<MoveStack> newMoveStack() { return std::unique_ptr<MoveStack>(new MoveStack()); }

// The moves a generator wrote into the list of `ply`, in order.
inline std::vector<Move> plyMoves(const MoveStack& list, int ply) {
    std::vector<Move> moves;
    for (int i = list.first[ply]; i < list.first[ply + 1]; ++i) moves.push_back(list.entry[i].move);
    return moves;
}

// Every generated move of pos (genAllOrEvasions, so only evasions in check)
// written into the root list (ply 0) and returned in generation order. A
// copy: the caller may make the moves and generate again.
inline std::vector<Move> generatedMoves(const Position& pos, MoveStack& list,
                                        Promotions promotions = Promotions::All) {
    genAllOrEvasions(pos, list, 0, promotions);
    return plyMoves(list, 0);
}

// The generated move of pos whose coordinate text is `coord` ("e7e8q"), or
// the null move.
inline Move generatedMove(const Position& pos, MoveStack& list, const char* coord,
                          Promotions promotions = Promotions::All) {
    for (Move m : generatedMoves(pos, list, promotions))
        if (std::strcmp(moveToCoord(m), coord) == 0) return m;
    return NullMove;
}

inline ::testing::AssertionResult isConsistent(const Position& pos) {
    const char* reason = "";
    if (positionIsOk(pos, &reason)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "positionIsOk fails: " << reason;
}

// Same board state: every field up to the neighbour table, the neighbour rows
// of occupied squares (rows of empty squares are not maintained), the keys
// and the count of undo entries.
inline ::testing::AssertionResult sameBoardState(const Position& a, const Position& b) {
    if (std::memcmp(&a, &b, offsetof(Position, neighbour)) != 0)
        return ::testing::AssertionFailure() << "fields before neighbour differ";
    for (int s = 0; s < 64; ++s)
        if (!isEmpty(a.board[s]) && std::memcmp(a.neighbour[s], b.neighbour[s], 8) != 0)
            return ::testing::AssertionFailure() << "neighbour row of square " << s << " differs";
    if (a.key != b.key) return ::testing::AssertionFailure() << "key differs";
    if (a.pawnKey != b.pawnKey) return ::testing::AssertionFailure() << "pawnKey differs";
    if (a.historyPly != b.historyPly) return ::testing::AssertionFailure() << "historyPly differs";
    return ::testing::AssertionSuccess();
}

// The check state recorded by make agrees with the one computed from scratch.
inline ::testing::AssertionResult checkStateAgrees(const Position& pos) {
    if (checkStateIsOk(pos)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << std::hex << "recorded 0x" << currentCheckers(pos) << ", computed 0x"
                                         << computeCheckers(pos);
}

// Makes a move and checks the record; returns makeMove's result.
inline int makeChecked(Position& pos, Move move) {
    const int made = makeMove(pos, move);
    EXPECT_TRUE(isConsistent(pos)) << "after make of 0x" << std::hex << move;
    if (made) {
        EXPECT_TRUE(checkStateAgrees(pos)) << "after make of 0x" << std::hex << move;
    }
    return made;
}

inline void unmakeChecked(Position& pos) {
    unmakeMove(pos);
    EXPECT_TRUE(isConsistent(pos)) << "after unmake";
}

// A bare move word as the generators build it.
constexpr Move mv(Square from, Square to, U32 flags = 0) { return makeMoveWord(from, to, flags); }

// Square from algebraic text ("e4").
constexpr Square sq(const char* name) { return makeSquare(name[0] - 'a', name[1] - '1'); }

// FENs of the perft data file, in file order.
inline std::vector<std::string> perftFens() {
    std::vector<std::string> fens;
    std::FILE* f = std::fopen(ZARN_DATA_DIR "/perft.epd", "r");
    if (f == nullptr) return fens;
    char line[1024];
    PerftEpdLine epd;
    while (std::fgets(line, sizeof line, f))
        if (readPerftEpdLine(line, epd) == EpdRead::Ok) fens.emplace_back(epd.fen);
    std::fclose(f);
    return fens;
}

}  // namespace board_test
