// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/movepick.h"

#include "board/attacks.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "board/see.h"
#include "search/thread.h"

// ---- Hash move check -------------------------------------------------------

// Could `move` (low 24 bits, from the table) be generated in this position?
// Every move stored for this very position passes; a move from a colliding
// entry of another position mostly does not, and making such a move could
// leave the board in a state no generator or make step expects (a pawn on the
// last rank, a captured king). The first two tests are the picker's own
// stale-entry rule: an own piece on from, no own piece on to; castling has
// its own test, as in Chess960 its to-square may hold the king or its rook.
static bool hashMoveFits(const Position& pos, Move move) {
    if (move == 0) return false;
    Square from = fromSquare(move), to = toSquare(move);
    PieceCode mover = pos.board[from], target = pos.board[to];
    if (!isColour(mover, pos.side)) return false;
    if (isCastling(move)) return moveIsValid(pos, move);
    if (isColour(target, pos.side)) return false;
    if (!isEmpty(target) && typeOf(target) == King) return false;
    int type = typeOf(mover);
    bool lastRank = rankOf(to) == (pos.side == White ? 7 : 0);
    int promotion = promotionType(move);
    if (type == Pawn ? (lastRank ? promotion < Knight || promotion > Queen : promotion != 0) : promotion != 0)
        return false;
    switch (type) {
    case Pawn: {
        int forward = pos.side == White ? 8 : -8;
        int delta = to - from;
        int fileStep = fileOf(to) - fileOf(from);
        if (delta == forward) return isEmpty(target);
        if (delta == 2 * forward)
            return rankOf(from) == (pos.side == White ? 1 : 6) && isEmpty(pos.board[from + forward]) &&
                   isEmpty(target);
        if ((delta == forward - 1 || delta == forward + 1) && (fileStep == 1 || fileStep == -1))
            return !isEmpty(target) || to == pos.epSquare;
        return false;
    }
    case Knight: return (knightAttacks[from] & bitOf[to]) != 0;
    case King: return (kingAttacks[from] & bitOf[to]) != 0;
    default: {  // sliders
        int d = directionTo[from][to];
        if (d < 0) return false;
        if (type == Bishop && !isDiagonal(d)) return false;
        if (type == Rook && isDiagonal(d)) return false;
        return (ray[from][d] & ray[to][d ^ 1] & pos.occupied) == 0;
    }
    }
}

// ---- List helpers ----------------------------------------------------------

void selectBest(MoveStack& moves, int cursor, int end) {
    MoveEntry* list = moves.entry;
    for (int j = cursor + 1; j < end; ++j) {
        if (list[j].score > list[cursor].score) {
            MoveEntry t = list[cursor];
            list[cursor] = list[j];
            list[j] = t;
        }
    }
}

void sortMoves(MoveStack& moves, int first, int end) {
    MoveEntry* list = moves.entry;
    for (int i = first + 1; i < end; ++i) {
        MoveEntry x = list[i];
        int j = i - 1;
        while (j >= first && list[j].score < x.score) {
            list[j + 1] = list[j];
            --j;
        }
        list[j + 1] = x;
    }
}

// ---- Picker ----------------------------------------------------------------

void pickerStart(SearchThread& th, Move hashMove) {
    MovePicker& mp = currentPicker(th);
    mp.stage = PickHashMove;
    mp.cursor = th.list.first[th.ply];
    mp.hashMove = hashMove;
}

void pickerStartSorted(SearchThread& th) {
    MovePicker& mp = currentPicker(th);
    mp.stage = PickPresorted;
    mp.cursor = th.list.first[th.ply];
}

// Killer slots from `slot` on: hands out the first one that is not the hash
// move and is playable here (stage PickKillers + slot), or 0 once all four
// were looked at (stage PickGenQuiets).
static Move nextKiller(SearchThread& th, MovePicker& mp, int slot) {
    const Position& pos = th.pos;
    const std::int32_t* killers = th.killers[th.ply];
    for (; slot < 4; ++slot) {
        Move killer = Move(killers[slot]);
        if (((killer ^ mp.hashMove) & MoveIdentity) != 0 && moveIsValid(pos, killer)) {
            Move move = completeMove(pos, killer);
            mp.killerTried[slot] = move;
            mp.stage = PickKillers + slot;
            return move;
        }
        mp.killerTried[slot] = 0;
    }
    mp.stage = PickGenQuiets;
    return 0;
}

Move nextMove(SearchThread& th) {
    const Position& pos = th.pos;
    MoveStack& list = th.list;
    MovePicker& mp = currentPicker(th);
    std::int32_t* listEnd = &list.first[th.ply + 1];
    switch (mp.stage) {
    case PickPresorted:
        if (mp.cursor >= *listEnd) return 0;
        selectBest(list, mp.cursor, *listEnd);
        return list.entry[mp.cursor++].move;

    case PickHashMove:
        mp.stage = PickGenCaptures;
        if (hashMoveFits(pos, mp.hashMove)) {
            mp.hashMove = completeMove(pos, mp.hashMove);
            *listEnd = mp.cursor + 1;  // the child's list starts past this ply's
            return mp.hashMove;
        }
        mp.hashMove = 0;
        [[fallthrough]];

    case PickGenCaptures:
        mp.deferredCount = 0;
        genScoredCaptures(th);  // restarts the list at first[ply] == cursor
        mp.stage = PickCaptures;
        [[fallthrough]];

    case PickCaptures:
        // Best capture first; a capture that loses material waits until after
        // the quiet moves, unless the waiting room is full.
        while (mp.cursor < *listEnd) {
            selectBest(list, mp.cursor, *listEnd);
            Move move = list.entry[mp.cursor++].move;
            if (move == mp.hashMove) continue;
            if (seeNotLosing(pos, move)) return move;
            if (mp.deferredCount < MaxDeferred) {
                mp.deferred[mp.deferredCount++] = move;
                continue;
            }
            return move;
        }
        [[fallthrough]];

    case PickKillers:
    case PickKillers + 1:
    case PickKillers + 2:
        // The slot after the last one handed out: 0 straight after the captures.
        if (Move killer = nextKiller(th, mp, mp.stage - PickCaptures)) return killer;
        [[fallthrough]];

    case PickGenQuiets:
        // The search's quiet stage orders by history alone.
        mp.cursor = list.first[th.ply];
        genQuiet(pos, list, th.ply);
        for (int i = mp.cursor; i < *listEnd; ++i)
            list.entry[i].score = history[historyIndex(pos, list.entry[i].move)];
        sortMoves(list, mp.cursor, *listEnd);
        mp.stage = PickQuiets;
        [[fallthrough]];

    case PickQuiets:
        while (mp.cursor < *listEnd) {
            Move move = list.entry[mp.cursor++].move;
            if (move == mp.hashMove || move == mp.killerTried[0] || move == mp.killerTried[1] ||
                move == mp.killerTried[2] || move == mp.killerTried[3])
                continue;
            return move;
        }
        mp.cursor = 0;
        mp.stage = PickDeferred;
        [[fallthrough]];

    case PickDeferred:
        if (mp.cursor < mp.deferredCount) return mp.deferred[mp.cursor++];
        return 0;
    }
    return 0;
}

// ---- Ordering of a generated list -----------------------------------------

void orderMoveList(SearchThread& th, Move hashMove) {
    const Position& pos = th.pos;
    MoveStack& list = th.list;
    const int first = list.first[th.ply], end = list.first[th.ply + 1];
    const std::int32_t* killers = th.killers[th.ply];
    for (int i = first; i < end; ++i) {
        Move move = list.entry[i].move;
        Move identity = move & MoveIdentity;
        PieceCode victim = pos.board[toSquare(move)];
        U32 score;
        if (hashMove != 0 && identity == (hashMove & MoveIdentity))
            score = HashMoveScore;
        else if (!isEmpty(victim))
            score = CaptureBandScore + 16 * typeOf(victim) - typeOf(pos.board[fromSquare(move)]);
        else if (identity == Move(killers[0]))
            score = KillerScore[0];
        else if (identity == Move(killers[1]))
            score = KillerScore[1];
        else if (identity == Move(killers[2]))
            score = KillerScore[2];
        else if (identity == Move(killers[3]))
            score = KillerScore[3];
        else
            score = history[historyIndex(pos, move)];
        list.entry[i].score = score;
    }
    sortMoves(list, first, end);
}

// ---- Killers and history ---------------------------------------------------

void killerUpdate(SearchThread& th, Move move) {
    std::int32_t* k = th.killers[th.ply];
    const std::int32_t m = std::int32_t(move & MoveIdentity);
    // Move m to the front; an earlier copy leaves, else the oldest drops out.
    if (m == k[0]) return;
    if (m != k[1]) {
        if (m != k[2]) k[3] = k[2];
        k[2] = k[1];
    }
    k[1] = k[0];
    k[0] = m;
}

void historyUpdate(const Position& pos, Move move, int depth) {
    PieceCode mover = pos.board[fromSquare(move)];
    if (isEmpty(mover)) return;  // not a move of this position: no counter for it
    int plies = depth / 4;
    history[historyIndex(pos, move)] += U32(plies * plies);
}

void resetHistory() {
    for (RelaxedCounter<U32>& h : history) h = HistoryStart;
}

void clearKillers(SearchThread& th) {
    for (auto& row : th.killers)
        for (std::int32_t& k : row) k = 0;
}
