// SPDX-License-Identifier: GPL-3.0-or-later
// The search thread record: everything one thread writes while it searches
// a line of play. The main thread searches the root on one; a helper
// searches its share of a split node on another, set up from the node's
// owner by the parallel search (copyForSplit). Nothing here is shared
// except the split links, under the locks search/parallel.h names.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "board/makemove.h"
#include "board/move_list.h"
#include "board/movegen.h"
#include "board/position.h"
#include "eval/evaluate.h"
#include "platform/relaxed_counter.h"
#include "search/movepick.h"
#include "search/split_point.h"
#include "search/values.h"

struct SearchPoll;

// What the root decides once for a search and every thread reads: pruning
// rules and margins, draw scores, the tablebase limits and the promotions
// played. The node searches read the user's settings only from here. The
// tablebase hits of all threads add up here, unlocked.
struct SearchContext {
    std::array<int, 8> razorMargin{};  // centipawns by remaining plies
    // The Smart rule set (else Normal) for late-move pruning and reductions.
    bool smartPruning = true;
    // Quarter plies: a node with less depth left probes the tablebases only
    // with fewer than TablebaseMaxMen men.
    int tbProbeDepth = 3 * OnePly;
    // Score of a drawn PV node or root by side to move: minus the contempt
    // for the side the engine searches for, plus it for the opponent.
    int drawScore[2] = {0, 0};
    // Largest piece count probed in tablebases; NoTablebases none installed,
    // DrawnTablebaseRoot the root itself is a tablebase draw.
    int tbMaxPieces = -1;
    Promotions promotions = Promotions::NoBishop;
    RelaxedCounter<std::uint32_t> tbHits{0};
};
constexpr int NoTablebases = -1;
constexpr int DrawnTablebaseRoot = -2;

struct SearchThread {
    Position pos;
    // Plies pos stands below the root of the line this record searches: the
    // index of the current list, picker, killers and line in the stacks below.
    std::int32_t ply;
    MoveStack list;
    MovePicker pickers[MaxPly];
    std::int32_t killers[MaxPly][4];  // quiet cutoff moves by ply, most recent first
    Move pv[MaxPly][MaxPly];          // row p: the line found below ply p, from column p
    std::int32_t pvLength[MaxPly];    // row p holds columns p .. pvLength[p] - 1
    // Nodes visited on this record; a split node's owner also receives its
    // helpers' counts when they merge, under its lock, while the main thread
    // may read the root record's count for a status line.
    RelaxedCounter<std::int32_t> nodes;
    std::int32_t selDepth;  // quarter plies: 4 x the deepest ply this record reached
    EvalState eval;
    // The static score (centipawns, side to move) the search hands the child
    // of a null move instead of evaluating it, by the child's ply.
    std::int32_t nullChildEval[MaxPly];
    SearchContext* context;  // the running search's, shared by all its records
    SearchPoll* poll;  // the main thread's poll; null on a helper's record
    std::int32_t threadNumber;  // 0 the main thread, else the helper searching this record
    std::atomic<std::int32_t> stopFlag;
    // Parallel-search links: the node this record offers to helpers (valid
    // while its thread waits in split), the node it helps, that node's state
    // as it split (best and bestMove then carry this record's result back),
    // and whether the pool has handed the record out.
    SplitPoint split;
    SplitPoint* parent;
    SplitState task;
    std::int32_t inUse;
};

// The search thread records search moves of the position at th.ply.
inline MovePicker& currentPicker(SearchThread& th) { return th.pickers[th.ply]; }

// The search's moves: make and unmake on the record's position, the record's
// ply one deeper or back with them. makeSearchMove returns 0, changing
// nothing, when the move is illegal. The null move leaves its child the
// static score `childScore` (centipawns, the child's side to move).
inline int makeSearchMove(SearchThread& th, Move move) {
    if (!makeMove(th.pos, move)) return 0;
    th.ply++;
    return 1;
}
inline void makeSearchNullMove(SearchThread& th, int childScore) {
    makeNullMove(th.pos);
    th.ply++;
    th.nullChildEval[th.ply] = childScore;
}
inline void unmakeSearchMove(SearchThread& th) {
    unmakeMove(th.pos);
    th.ply--;
}
