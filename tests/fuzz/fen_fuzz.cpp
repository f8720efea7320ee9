// SPDX-License-Identifier: GPL-3.0-or-later
// FEN set-up on arbitrary text. Every FEN that set-up accepts must give a
// consistent record, and the moves generated from it must make and unmake
// cleanly: the record stays consistent and comes back bit for bit. The
// killer test of the search, moveIsValid, must take exactly the generated
// quiet moves.
#include <cstring>
#include <memory>

#include "board/attacks.h"
#include "board/makemove.h"
#include "board/move_list.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/position.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

Position& scratch(int which) {
    static std::unique_ptr<Position> records[2] = {std::make_unique<Position>(), std::make_unique<Position>()};
    return *records[which];
}

MoveStack& scratchList() {
    static const std::unique_ptr<MoveStack> list = std::make_unique<MoveStack>();
    return *list;
}

// The state make and unmake must restore: every field up to the neighbour
// table, the neighbour rows of occupied squares and both keys.
bool sameBoardState(const Position& a, const Position& b) {
    if (std::memcmp(&a, &b, offsetof(Position, neighbour)) != 0) return false;
    for (int s = 0; s < 64; ++s)
        if (!isEmpty(a.board[s]) && std::memcmp(a.neighbour[s], b.neighbour[s], 8) != 0) return false;
    return a.key == b.key && a.pawnKey == b.pawnKey && a.historyPly == b.historyPly;
}

void checkRecord(const Position& pos, const char* when) {
    const char* reason = "";
    if (!positionIsOk(pos, &reason)) fuzz::fail("positionIsOk", reason);
    fuzzCheck(checkStateIsOk(pos), when);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fen = fuzz::asText(data, size);
    Position& pos = scratch(0);
    Position& before = scratch(1);
    setInitialPositionOn(pos);
    if (!setPositionFromFenOn(pos, fen.c_str())) return 0;
    checkRecord(pos, "after set-up");

    // Positions whose side not to move is in check are set up as given and
    // refused by every caller that takes positions from outside.
    if (squareAttacked(pos, pos.kingSquare[pos.xside], pos.side)) return 0;

    // Moves are made as the engine makes them: in check only the evasions,
    // whose legality makeMove's own test relies on.
    copyPosition(before, pos);
    const bool checked = inCheck(pos);
    MoveStack& list = scratchList();
    resetMoveStack(list);
    genAllOrEvasions(pos, list, 0, Promotions::All);  // the root list
    for (int i = list.first[0]; i < list.first[1]; ++i) {
        const Move m = list.entry[i].move;
        // The search replays killers through moveIsValid, which answers for
        // quiet moves only and is not asked in check.
        if (!checked && (m & CaptureOrPromotion) == 0)
            fuzzCheck(moveIsValid(pos, m), "a generated quiet move is valid");
        if (!makeMove(pos, m)) {
            fuzzCheck(sameBoardState(pos, before), "an illegal move leaves the record as it was");
            continue;
        }
        checkRecord(pos, "after make");
        unmakeMove(pos);
        checkRecord(pos, "after unmake");
        fuzzCheck(sameBoardState(pos, before), "unmake restores the record");
    }
    if (checked) return 0;

    // A killer from another position is played when moveIsValid takes it:
    // every quiet word it takes must be a generated move of this position.
    // A castling word carries its flag and the king's target square (the g
    // or c file of its home rank, wherever king and rook stand).
    const auto generated = [&](Move word) {
        const Move complete = completeMove(pos, word) & MoveIdentity;
        for (int i = list.first[0]; i < list.first[1]; ++i)
            if ((list.entry[i].move & MoveIdentity) == complete) return true;
        return false;
    };
    for (Square from = 0; from < 64; ++from)
        for (Square to = 0; to < 64; ++to) {
            const Move word = makeMoveWord(from, to);
            if (moveIsValid(pos, word)) fuzzCheck(generated(word), "a quiet word moveIsValid takes is generated");
        }
    const Square king = pos.kingSquare[pos.side];
    const Square homeRank = pos.side == White ? 0 : 56;
    for (const Move word : {makeMoveWord(king, homeRank + 6, ShortCastleFlag), makeMoveWord(king, homeRank + 2, LongCastleFlag)})
        if (moveIsValid(pos, word)) fuzzCheck(generated(word), "a castling word moveIsValid takes is generated");
    return 0;
}
