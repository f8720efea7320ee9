// SPDX-License-Identifier: GPL-3.0-or-later
// Parallel search by split points (young brothers wait). A thread searching
// a node at three plies or more, after the node's first move, hands the
// remaining moves to the idle threads and searches them together with them:
// each helper takes moves one by one from the split node under its lock,
// searches them on a search thread record of its own and merges its result
// back. A fail high in one helper stops its siblings. The main thread is
// thread 0 and runs the root; helpers are threads 1..7, started once and
// never ended, asleep on their events between searches.
//
// With one search thread no thread is ever idle, so no split is ever made
// and the search runs exactly as a plain alpha-beta search.
//
// The thread pool owns every search thread record: the main thread's root
// record and, per thread slot, the records helpers search on.
//
// Locks: the pool's split lock, then the lock of a split node, never the
// other way round (lockSplitNode in parallel.cpp is the one place that takes
// both). A node lock alone guards handing out moves and counting them; the
// split lock alone guards the thread and record bookkeeping and the child
// links of split nodes; merging a helper's result and stopping a helper's
// siblings hold both. Stopping a tree takes the node locks of its records
// from the top down under the split lock.
#pragma once

#include "search/split_point.h"
#include "search/thread.h"

// Helper records per thread slot; a split needs one per helper.
constexpr int HelperBlocksPerThread = 16;

// The main thread's root record, allocated zeroed on first use and kept for
// the life of the program (null only when memory is short).
SearchThread* rootSearchThread();

// Starts helper threads until `threads` search threads (the main one
// included, at most MaxSearchThreads) exist, with their records. Threads are
// never ended; a smaller count only leaves some asleep. Called between
// searches only. Returns the number of search threads running.
int startSearchThreads(int threads);
int searchThreadsStarted();

// Every record's next evaluation is a fresh one: called when the material
// table changed, between searches only.
void forgetLastEvaluations();

// The work of a helper's record: the node kind's move loop on the split
// node the record helps (searchSplit in search.cpp).
using SplitWork = void (*)(SearchThread& th);

// Start and end of a search. beginParallelSearch makes the root record
// thread 0's work, gives the pool the helpers' work and wakes the helpers
// `threads` asks for (at most those started); endParallelSearch ends their
// idle spin and returns once every helper has gone back to sleep.
void beginParallelSearch(SearchThread& root, int threads, SplitWork work);
void endParallelSearch();

// Threads of the running search spinning idle: a split finds a helper only
// when this is not 0.
int idleSearchThreads();

// Offers the rest of the node's moves to idle threads. The caller has filled
// th.split.state. True when the remaining moves were searched by the split
// (the result is then in th.split.state.best and bestMove, the line in the
// node's principal-variation row); false when no split was made.
bool split(SearchThread& th);

// Thread t's record for helping the split node sp, set up from the node's
// owner in a free helper record (thread t's own first, else any), or null
// when 16 x the search's threads records are in use. releaseSplitBlock gives
// a record back. The caller holds the split lock, or no search runs.
SearchThread* copyForSplit(SplitPoint& sp, int t);
void releaseSplitBlock(SearchThread& block);
// A helper's result reaches its split node: a better score (unless the
// helper was stopped, when its partial result means nothing), with the move,
// the line and the killers when it raises alpha; the node count always. The
// caller holds the split lock and the node's lock (or no search runs).
void mergeSplitResult(SplitPoint& sp, SearchThread& w);

// Sets the stop flag of th and of every record working for it. The caller
// holds the split lock or the lock of th's split parent.
void stopSplitTree(SearchThread& th);
// The whole search under `root` stops (the poll's stop): takes the split lock.
void stopSearchThreads(SearchThread& root);
// A helper that failed high stops the other helpers of its split node, unless
// it was stopped itself in the meantime.
void stopSplitSiblings(SplitPoint& sp, const SearchThread& self);

// Invariants of a split node: every child is an in-use record working for it
// under the thread number of its slot, the child count matches, and the
// records in use cover the children. The caller holds the split lock.
bool splitNodeIsOk(const SplitPoint& sp);
