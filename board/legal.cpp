// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/legal.h"

#include "board/makemove.h"
#include "board/movegen.h"

namespace {

// The moves at ply 0 of a stack of their own.
void generatePseudoLegal(const Position& pos, MoveStack& list) {
    resetMoveStack(list);
    genAllOrEvasions(pos, list, 0, Promotions::All);
}

bool isLegal(Position& pos, Move move) {
    if (!makeMove(pos, move)) return false;
    unmakeMove(pos);
    return true;
}

}  // namespace

void generateLegalMoves(Position& pos, LegalMoves& legal) {
    MoveStack list;  // uninitialised: the generator writes what it reads back
    generatePseudoLegal(pos, list);
    legal.count = 0;
    for (int i = list.first[0]; i < list.first[1]; ++i)
        if (isLegal(pos, list.entry[i].move)) legal.move[legal.count++] = list.entry[i].move;
}

Move findLegalMove(Position& pos, Move move) {
    MoveStack list;
    generatePseudoLegal(pos, list);
    for (int i = list.first[0]; i < list.first[1]; ++i) {
        const Move m = list.entry[i].move;
        if ((m & MoveIdentity) == (move & MoveIdentity)) return isLegal(pos, m) ? m : 0;
    }
    return 0;
}
