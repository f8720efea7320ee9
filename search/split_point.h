// SPDX-License-Identifier: GPL-3.0-or-later
// A split node of the parallel search: the record a thread fills when it
// offers the rest of a node's moves to idle threads. Its owner is the search
// thread record whose picker (or evasion list) at the node's ply hands the
// moves out; each helper searches them on a record of its own.
//
// Locks: the node lock guards the state and the owner's move source at the
// node's ply; children and activeChildren change under the thread pool's
// split lock (search/parallel.h has the lock order).
#pragma once

#include <atomic>
#include <cstdint>

#include "board/types.h"
#include "common/thread_count.h"
#include "platform/spin_lock.h"

struct SearchThread;

// SplitState::nodeType.
constexpr int SplitPV = 0, SplitZW = 1, SplitCheck = 2;

// The fields a split node shares with the threads that help it. The node
// that splits fills them; helpers read them and, under the node's lock, take
// moves (picker or nextIndex), count them (movesSearched) and merge their
// results (alpha, best, bestMove). Fields a node kind does not use stay 0.
struct SplitState {
    std::int32_t nodeType = 0;        // SplitPV, SplitZW or SplitCheck
    std::int32_t depth = 0;           // quarter plies
    std::int32_t alpha = 0;           // raised by merged results
    std::int32_t beta = 0;
    std::int32_t flags = 0;           // zero-window node flags, AllowIID already cleared
    std::int32_t best = 0;            // best score so far, raised by merged results
    std::int32_t bestMove = 0;        // the move of the best score above alpha
    std::int32_t eval = 0;            // the node's static evaluation, centipawns
    std::int32_t parentEval = 0;      // PV: the parent's static evaluation, centipawns
    Move previousMove = 0;            // PV: the move that led to the node
    std::int32_t movesSearched = 0;   // zero-window and in-check: moves handed out so far
    std::int32_t lateMoveMargin = 0;  // zero-window: margin of the late-move pruning test, centipawns
    std::int32_t lateBase = 0;        // zero-window: base of the late-move count
    std::int32_t nextIndex = 0;       // in-check: the next evasion list entry to hand out
};

struct SplitPoint {
    SplitState state;
    SearchThread* owner = nullptr;
    SpinLock lock;
    SearchThread* children[MaxSearchThreads] = {};  // one per thread helping this node
    // Spun on by the waiting owner while helpers take moves under the lock
    // above: a cache line of its own.
    alignas(64) std::atomic<std::int32_t> activeChildren{0};
};
