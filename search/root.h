// The root search and iterative deepening. runSearch searches the game
// position one ply deeper at a time until a limit or a stop request ends it;
// rootSearch searches every root move of one iteration, keeps the best line
// (principal-variation row 0 of the game position) and the MultiPV lines.
// Depths in quarter plies; an iteration is shown as displayedDepth(depth).
#pragma once

#include <cstdint>

#include "board/position.h"
#include "platform/relaxed_counter.h"

constexpr int MaxMultiPv = 5;
constexpr int LineMoves = 64;

struct MultiPvLine {
    Move moves[LineMoves + 1];  // zero-terminated
    int score;
    int depth;      // displayed depth in quarter plies (depth - DisplayedDepthOffset), -1 = empty record
    int selDepth;   // quarter plies
    std::uint32_t timeMs;
    std::uint64_t nodes;
    std::uint32_t tbHits;
};

// Material and game ply remembered at a search, to spot an easy recapture
// two plies later. The ponder copy also keeps the score before pondering.
struct SearchSnapshot {
    int gamePly;   // historyPly, -1 before the first search
    int balance;   // own minus opponent's nonPawnMaterial
    int lastScore;
};

extern int iterDepth;            // depth of the running iteration
extern int rootBest;             // best score of this iteration, -MateScore before any
extern int lastScore;            // score of the last finished search
extern int previousIterationScore;
extern int rootFailHigh;         // a later root move failed high in this iteration
extern int previousRootFailHigh;
extern int stableScore;          // no fail-high and no score drop so far
extern int rootMoveNumber;       // 1-based number of the root move being searched
extern int rootMoveCount;
extern int movesToSearch;        // legal root moves allowed by searchmoves
extern int easyRecaptureSquare;  // -1 when none
extern int rootSide;             // side to move at the root of this search
extern Move savedLine[LineMoves + 1];     // best line of the last completed iteration
extern Move displayList[256 + 1];         // legal root moves in display order
extern MultiPvLine multiPvLines[MaxMultiPv];
extern std::uint64_t totalNodes;  // nodes of the whole search
extern RelaxedCounter<std::uint32_t> tbHits;  // every thread adds its hits, unlocked
extern std::uint32_t searchStartMs;  // game clock when runSearch began
extern SearchSnapshot searchSnapshot;
extern SearchSnapshot ponderSnapshot;

// Searches the game position until a limit or a stop; the best line then
// holds the move to play and the ponder move, lastScore the score.
void runSearch();
int rootSearch(int depth);

// New game: forget the previous search's side (so that the first search does
// not clear the tables), its score and its snapshot.
void resetSearchForNewGame();
