// Parallel search by split points (young brothers wait). A thread searching
// a node at three plies or more, after the node's first move, hands the
// remaining moves to the idle threads and searches them together with them:
// each helper takes moves one by one from the split node under its lock,
// searches them on its own copy of the position and merges its result back.
// A fail high in one helper stops its siblings. The main thread is thread 0
// and runs the root; helpers are threads 1..7, started once and never ended,
// asleep on their events between searches.
//
// With one search thread no thread is ever idle, so no split is ever made
// and the search runs exactly as a plain alpha-beta search.
//
// Locks: the global split lock, then the node lock of a split node, never
// the other way round (lockSplitNode in parallel.cpp is the one place that
// takes both). A node lock alone guards handing out moves and counting them;
// the split lock alone guards the thread and block bookkeeping and the child
// links of split nodes; merging a helper's result and stopping a helper's
// siblings hold both. Stopping a tree
// takes the node locks of its positions from the top down under the split
// lock.
#pragma once

#include <atomic>

#include "board/position.h"

// SplitState::nodeType.
constexpr int SplitPV = 0, SplitZW = 1, SplitCheck = 2;

// Helper position blocks per thread slot; a split needs one per helper.
constexpr int HelperBlocksPerThread = 16;

// Threads spinning idle during a search; a split is offered only when not 0.
extern std::atomic<int> idleCount;

// Starts helper threads until `threads` search threads (the main one
// included, at most MaxSearchThreads) exist, with their position blocks.
// Threads are never ended; a smaller count only leaves some asleep. Called
// between searches only. Returns the number of search threads running.
int startSearchThreads(int threads);
int searchThreadsStarted();

// Start and end of a search. beginParallelSearch makes the main position
// thread 0's work and wakes the helpers the settings ask for;
// endParallelSearch ends their idle spin and returns once every helper has
// gone back to sleep.
void beginParallelSearch(Position& main);
void endParallelSearch();

// Offers the rest of the node's moves to idle threads. The caller has filled
// pos.split. True when the remaining moves were searched by the split (the
// result is then in pos.split.best and pos.split.bestMove, the line in the
// node's principal-variation row); false when no split was made.
bool split(Position& pos);

// Thread t's copy of the split node p in a free helper block (thread t's own
// first, else any), or null when 16 x the search's threads blocks are in
// use. releaseSplitBlock gives a block back. The caller holds the split lock,
// or no search runs.
Position* copyForSplit(Position& p, int t);
void releaseSplitBlock(Position& block);
// A helper's result reaches its split node: a better score (unless the
// helper was stopped, when its partial result means nothing), with the move,
// the line and the killers when it raises alpha; the node count always. The
// caller holds the split lock and the parent's node lock (or no search runs).
void mergeSplitResult(Position& parent, Position& w);

// Sets the stop flag of pos and of every position working for it. The caller
// holds the split lock or the lock of pos's split parent.
void stopSplitTree(Position& pos);
// The whole search under `root` stops (the poll's stop): takes the split lock.
void stopSearchThreads(Position& root);
// A helper that failed high stops the other helpers of its split node, unless
// it was stopped itself in the meantime.
void stopSplitSiblings(Position& parent, const Position& self);

// The helper's share of a split: moves taken from its parent until none is
// left or a fail high; returns the helper's best score and leaves the move of
// the best score above its alpha in w.split.bestMove (search.cpp).
int searchSplit(Position& w);

// Invariants of a split node: every child is an in-use block working for it
// under the thread number of its slot, the child count matches, and the
// blocks in use cover the children. The caller holds the split lock.
bool splitNodeIsOk(const Position& pos);
