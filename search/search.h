// The main search: a principal-variation alpha-beta search in quarter-ply
// depths over three mutually recursive node kinds. searchPV searches with an
// open window; searchZW is a zero-window node whose side to move is not in
// check; searchCheck a zero-window node whose side to move is in check.
//
// Scores and depths are in the units of search/values.h. All three functions
// fail soft and return 0 at once when the thread's stop flag is set; every
// caller then ignores the result and returns 0 itself.
#pragma once

#include <array>
#include <cstdint>

#include "board/position.h"
#include "search/values.h"

// Zero-window node flags.
constexpr int CutNode = 4;    // the node is expected to fail high
constexpr int AllowIID = 8;   // internal iterative deepening may run here
constexpr int NodeFlags = CutNode | AllowIID;  // the PV search's zero-window children

// razorMarginBase lowered by the PruningLevel of this search (centipawns by
// remaining plies, never negative).
extern std::array<int, 8> razorMargin;
// Score of a drawn PV node or root by side to move: minus the contempt for
// the side the engine searches for, plus it for the opponent.
extern int drawScore[2];
// Largest piece count probed in tablebases; -1 none installed, -2 the root
// itself is a tablebase draw.
extern int tbMaxPieces;

// Room for one more position's moves (at most 218 legal, fewer pseudo-legal
// of any one generator) in the shared move list. Nodes without room are
// scored statically instead of overrunning the list.
constexpr int MaxMovesPerPosition = 256;
inline bool hasMoveListRoom(const Position& pos) {
    return pos.firstMove[pos.ply] + MaxMovesPerPosition <= MoveListSlots;
}

inline bool searchStopped(const Position& pos) {
    return pos.stopFlag.load(std::memory_order_relaxed) != 0;
}

// Fills razorMargin for a PruningLevel and drawScore for the searching side.
void prepareSearchTables(int pruningLevel, int searchingSide, int contempt);

int searchPV(Position& pos, int alpha, int beta, int depth, int parentEval);
int searchZW(Position& pos, int alpha, int beta, int depth, int flags);
int searchCheck(Position& pos, int alpha, int beta, int depth, int flags);

// The position occurred before within the reversible plies (low 32 key bits).
bool isRepetition(const Position& pos);
// True when the side to move has at least one legal move. Generates into the
// current ply's list.
bool hasLegalMove(Position& pos);
// True when one of moveList[first, end) can be made in the position.
bool listHasLegalMove(Position& pos, int first, int end);

// Narrows the window to the scores a node at `ply` can reach: no lower than
// `lowest` (matedAt(ply) when the side may be mated here, matedAt(ply + 2)
// when it is not in check) and no higher than mateIn(ply + 1) (mate given on
// the next ply). True when that decides the node; *score is then its result.
inline bool mateDistanceCut(int lowest, int ply, int& alpha, int& beta, int* score) {
    if (lowest > alpha) {
        if (lowest >= beta) {
            *score = lowest;
            return true;
        }
        alpha = lowest;
    }
    const int highest = mateIn(ply + 1);
    if (highest < beta) {
        if (highest <= alpha) {
            *score = highest;
            return true;
        }
        beta = highest;
    }
    return false;
}

// The side to move may pass (null move): it has a rook, a queen or two
// minor pieces, so that zugzwang is unlikely.
bool hasNullMoveMaterial(const Position& pos);

// Runs the time and input poll when the node counter says it is due (main
// search thread only).
void pollIfDue(Position& pos);
