// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/parallel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "platform/check.h"
#include "common/thread_count.h"
#include "platform/event.h"
#include "platform/spin_lock.h"
#include "platform/thread.h"
#include "search/poll.h"

namespace {

// What a thread slot owns: its wake-up event and its helper records. Slots
// are allocated zeroed once, when their thread is first wanted, and never
// freed, since their threads are never ended (not even at exit: an event may
// still have a sleeper then).
struct ThreadSlot {
    AutoResetEvent wake;
    SearchThread blocks[HelperBlocksPerThread];
};

// Size of a cache line: fields that one thread spins on while others write
// their neighbours each get one of their own.
constexpr std::size_t CacheLine = 64;

// The record a thread is to search; null while the thread is idle. Written
// under the split lock, read unlocked (and spun on) by the thread it names.
struct alignas(CacheLine) ThreadWork {
    std::atomic<SearchThread*> record{nullptr};
};

// The thread pool: its threads, their records and the bookkeeping of the
// running search, shared by every search thread on purpose.
struct ThreadPool {
    // Guards work, blocksInUse, threadsStarted and the child links of split
    // nodes.
    alignas(CacheLine) SpinLock splitLock;
    int blocksInUse;
    ThreadWork work[MaxSearchThreads];
    // Threads spinning idle during a search; a split is offered only when
    // not 0. Read at every node that may split.
    alignas(CacheLine) std::atomic<int> idleCount{0};
    // Read by idle helpers while they spin, written between searches only.
    alignas(CacheLine) std::atomic<bool> searchEnded{true};  // helpers then sleep on their events
    // Threads taking part in the running search (slots 0..searchThreads - 1).
    std::atomic<int> searchThreads{1};
    SplitWork splitWork;  // what a helper does with a record: set before helpers wake
    std::atomic<int> threadsStarted{1};  // the main thread is always there
    ThreadSlot* slots[MaxSearchThreads];
    SearchThread* root;  // the main thread's root record
};

ThreadPool pool;

int blockLimit() { return HelperBlocksPerThread * pool.searchThreads.load(std::memory_order_relaxed); }

// A helper sleeps while no search runs or the running one does without it.
bool helperRests(int t) {
    return pool.searchEnded.load(std::memory_order_acquire) || t >= pool.searchThreads.load(std::memory_order_relaxed);
}

void cpuPause() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// The one place that takes the split lock and a node lock together, in that
// order: merging a helper's result into its split node and stopping a
// helper's siblings.
void lockSplitNode(SplitPoint& sp) {
    spinLock(pool.splitLock);
    spinLock(sp.lock);
}

void unlockSplitNode(SplitPoint& sp) {
    spinUnlock(sp.lock);
    spinUnlock(pool.splitLock);
}

// A free record of thread t's slot, else the first free one of any slot.
// Below the block limit one is free, since every thread of the search has
// its slot.
SearchThread* freeBlock(int t) {
    if (pool.slots[t])
        for (SearchThread& block : pool.slots[t]->blocks)
            if (!block.inUse) return &block;
    for (ThreadSlot* slot : pool.slots) {
        if (!slot) continue;
        for (SearchThread& block : slot->blocks)
            if (!block.inUse) return &block;
    }
    return nullptr;
}

// Thread t has searched its record w: merge it and give the record back.
void finishSplitWork(int t, SearchThread& w) {
    SplitPoint& sp = *w.parent;
    lockSplitNode(sp);
    mergeSplitResult(sp, w);
    sp.children[t] = nullptr;
    sp.activeChildren.fetch_sub(1, std::memory_order_release);
    ZARN_ASSERT(splitNodeIsOk(sp));
    spinUnlock(sp.lock);
    releaseSplitBlock(w);
    pool.work[t].record.store(nullptr, std::memory_order_relaxed);
    spinUnlock(pool.splitLock);
}

// Counts the thread as idle. False for a helper when the search has ended
// meanwhile (checked under the lock, so that endParallelSearch, once it saw
// no idle thread, sees none come back), or when it takes no part in the
// search (a wake-up left over from a search with more threads).
bool enterIdle(int t, SearchThread* waitFor) {
    SpinGuard hold(pool.splitLock);
    if (!waitFor && helperRests(t)) return false;
    pool.idleCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool idleSpinOver(int t, const SearchThread* waitFor) {
    if (pool.work[t].record.load(std::memory_order_relaxed)) return true;
    if (!waitFor) return pool.searchEnded.load(std::memory_order_relaxed);
    return waitFor->split.activeChildren.load(std::memory_order_relaxed) == 0;
}

// The idle spin. After a short burst the thread also yields its processor
// at every look: with more threads than free processors (a busy machine) a
// pure spin would keep the thread it waits for from running.
void waitForWork(int t, const SearchThread* waitFor) {
    constexpr int PureSpins = 1000;
    for (int spins = 0; !idleSpinOver(t, waitFor); ++spins) {
        if (spins < PureSpins)
            cpuPause();
        else
            std::this_thread::yield();
    }
}

// Leaves the idle spin; returns the thread's work: a record to search, or
// waitFor itself when there is none (the split is over, or for a helper, the
// search).
SearchThread* leaveIdle(int t, SearchThread* waitFor) {
    SpinGuard hold(pool.splitLock);
    std::atomic<SearchThread*>& work = pool.work[t].record;
    if (!work.load(std::memory_order_relaxed)) work.store(waitFor, std::memory_order_relaxed);
    pool.idleCount.fetch_sub(1, std::memory_order_relaxed);
    return work.load(std::memory_order_relaxed);
}

// Thread t's life between work: a helper's whole life (waitFor null), or a
// splitting thread's wait for the split node of its record waitFor, during
// which it searches its own helper record and whatever other split points
// give it.
void idleLoop(int t, SearchThread* waitFor) {
    for (;;) {
        if (!waitFor)
            while (helperRests(t)) eventWait(pool.slots[t]->wake);
        if (!enterIdle(t, waitFor)) continue;
        waitForWork(t, waitFor);
        SearchThread* w = leaveIdle(t, waitFor);
        if (w == waitFor) {
            if (waitFor) return;
            continue;
        }
        pool.splitWork(*w);
        finishSplitWork(t, *w);
    }
}

void helperMain(void* argument) {
    const int t = int(reinterpret_cast<std::intptr_t>(argument));
    {
        SpinGuard hold(pool.splitLock);
        pool.threadsStarted.fetch_add(1, std::memory_order_release);
    }
    idleLoop(t, nullptr);
}

// The helpers of the search leave their sleep for the idle spin.
void wakeHelpers() {
    for (int t = 1; t < pool.searchThreads.load(std::memory_order_relaxed); ++t) eventSet(pool.slots[t]->wake);
}

bool allocateSlot(int t) {
    if (pool.slots[t]) return true;
    pool.slots[t] = new (std::nothrow) ThreadSlot();
    return pool.slots[t] != nullptr;
}

// A record starts with no split node offered and no helper working for it.
void clearSplitLinks(SearchThread& th) {
    th.split.owner = &th;
    th.split.activeChildren.store(0, std::memory_order_relaxed);
    for (SearchThread*& child : th.split.children) child = nullptr;
}

}  // namespace

SearchThread* rootSearchThread() {
    if (!pool.root) pool.root = new (std::nothrow) SearchThread();
    return pool.root;
}

// Named parts of the owner: the board with its used history, the ply, the
// killers, the selective depth, the evaluation's lazy window, the scores left
// for the children of the null moves on its line and the owner's line at the
// split ply. The move lists stay behind: the copy takes its moves from the
// split node.
SearchThread* copyForSplit(SplitPoint& sp, int t) {
    if (pool.blocksInUse >= blockLimit()) return nullptr;
    SearchThread* c = freeBlock(t);
    if (!c) return nullptr;
    pool.blocksInUse++;
    const SearchThread& owner = *sp.owner;
    copyPosition(c->pos, owner.pos);
    c->ply = owner.ply;
    std::memcpy(c->killers, owner.killers, sizeof owner.killers);
    c->selDepth = owner.selDepth;
    c->eval.lazyLow = owner.eval.lazyLow;
    c->eval.lazyHigh = owner.eval.lazyHigh;
    c->eval.pawnTable = t;
    std::memcpy(c->nullChildEval, owner.nullChildEval, sizeof owner.nullChildEval);
    c->context = owner.context;
    c->poll = t == 0 && pool.root ? pool.root->poll : nullptr;
    const int ply = owner.ply;
    c->pvLength[ply] = owner.pvLength[ply];
    for (int i = ply; i < owner.pvLength[ply] && i < MaxPly; ++i) c->pv[ply][i] = owner.pv[ply][i];
    c->list.first[ply] = 0;
    if (ply + 1 < MaxPly) c->list.first[ply + 1] = 0;
    c->threadNumber = t;
    c->inUse = 1;
    c->stopFlag.store(0, std::memory_order_relaxed);
    c->nodes = 0;
    c->parent = &sp;
    c->task = sp.state;
    clearSplitLinks(*c);
    return c;
}

void mergeSplitResult(SplitPoint& sp, SearchThread& w) {
    SplitState& s = sp.state;
    SearchThread& owner = *sp.owner;
    const int ply = owner.ply;
    if (!searchStopped(w) && w.task.best > s.best) {
        s.best = w.task.best;
        if (w.task.best > s.alpha) {
            s.alpha = w.task.best;
            s.bestMove = w.task.bestMove;
            owner.pvLength[ply] = w.pvLength[ply];
            for (int i = ply; i < w.pvLength[ply] && i < MaxPly; ++i) owner.pv[ply][i] = w.pv[ply][i];
            for (int k = ply; k < MaxPly; ++k)
                for (int j = 0; j < 4; ++j) owner.killers[k][j] = w.killers[k][j];
        }
    }
    owner.nodes += std::int32_t(w.nodes);
    if (w.selDepth > owner.selDepth) owner.selDepth = w.selDepth;
}

void releaseSplitBlock(SearchThread& block) {
    pool.blocksInUse--;
    block.inUse = 0;
}

int startSearchThreads(int threads) {
    if (threads > MaxSearchThreads) threads = MaxSearchThreads;
    // A record and its lock are free between searches.
    for (ThreadSlot* slot : pool.slots) {
        if (!slot) continue;
        for (SearchThread& block : slot->blocks) {
            block.inUse = 0;
            spinUnlock(block.split.lock);
        }
    }
    for (ThreadWork& work : pool.work) work.record.store(nullptr, std::memory_order_relaxed);
    pool.blocksInUse = 0;
    if (threads > 1 && !allocateSlot(0)) return searchThreadsStarted();
    int wanted = pool.threadsStarted.load(std::memory_order_acquire);
    for (int t = wanted; t < threads; ++t) {
        if (!allocateSlot(t)) break;
        if (!startThread(helperMain, reinterpret_cast<void*>(std::intptr_t(t)))) break;
        wanted = t + 1;
    }
    while (pool.threadsStarted.load(std::memory_order_acquire) < wanted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return wanted;
}

int searchThreadsStarted() { return pool.threadsStarted.load(std::memory_order_acquire); }

void forgetLastEvaluations() {
    if (pool.root) forgetLastEvaluation(pool.root->eval);
    for (ThreadSlot* slot : pool.slots) {
        if (!slot) continue;
        for (SearchThread& block : slot->blocks) forgetLastEvaluation(block.eval);
    }
}

int idleSearchThreads() { return pool.idleCount.load(std::memory_order_relaxed); }

void beginParallelSearch(SearchThread& root, int threads, SplitWork work) {
    root.stopFlag.store(0, std::memory_order_relaxed);
    root.threadNumber = 0;
    root.parent = nullptr;
    clearSplitLinks(root);
    const int started = searchThreadsStarted();
    if (threads > started) threads = started;
    pool.searchThreads.store(threads < 1 ? 1 : threads, std::memory_order_relaxed);
    ZARN_ASSERT(pool.idleCount.load() == 0);
    {
        SpinGuard hold(pool.splitLock);
        pool.splitWork = work;
        pool.work[0].record.store(&root, std::memory_order_relaxed);
        pool.searchEnded.store(false, std::memory_order_release);
    }
    wakeHelpers();
}

void endParallelSearch() {
    {
        SpinGuard hold(pool.splitLock);
        pool.searchEnded.store(true, std::memory_order_release);
    }
    while (pool.idleCount.load(std::memory_order_acquire) != 0) cpuPause();
}

bool split(SearchThread& th) {
    spinLock(pool.splitLock);
    const int threads = pool.searchThreads.load(std::memory_order_relaxed);
    bool someoneIdle = false;
    for (int t = 0; t < threads; ++t)
        if (!pool.work[t].record.load(std::memory_order_relaxed)) someoneIdle = true;
    if (!someoneIdle || pool.blocksInUse >= blockLimit() || searchStopped(th)) {
        spinUnlock(pool.splitLock);
        return false;
    }
    SplitPoint& sp = th.split;
    const int me = th.threadNumber;
    pool.work[me].record.store(nullptr, std::memory_order_relaxed);
    clearSplitLinks(th);
    for (int t = 0; t < threads; ++t) {
        if (pool.work[t].record.load(std::memory_order_relaxed)) continue;
        SearchThread* c = copyForSplit(sp, t);
        if (!c) break;
        sp.children[t] = c;
        sp.activeChildren.fetch_add(1, std::memory_order_relaxed);
    }
    ZARN_ASSERT(splitNodeIsOk(sp));
    // The copies are complete before a thread can see its work.
    for (int t = 0; t < threads; ++t)
        if (sp.children[t]) pool.work[t].record.store(sp.children[t], std::memory_order_release);
    spinUnlock(pool.splitLock);
    idleLoop(me, &th);
    return true;
}

void stopSplitTree(SearchThread& th) {
    SpinGuard hold(th.split.lock);
    th.stopFlag.store(1, std::memory_order_relaxed);
    for (SearchThread* child : th.split.children)
        if (child) stopSplitTree(*child);
}

void stopSearchThreads(SearchThread& root) {
    SpinGuard hold(pool.splitLock);
    stopSplitTree(root);
}

void stopSplitSiblings(SplitPoint& sp, const SearchThread& self) {
    lockSplitNode(sp);
    if (!searchStopped(self)) {
        for (SearchThread* child : sp.children)
            if (child && child != &self) stopSplitTree(*child);
    }
    unlockSplitNode(sp);
}

bool splitNodeIsOk(const SplitPoint& sp) {
    int count = 0;
    for (int t = 0; t < MaxSearchThreads; ++t) {
        const SearchThread* child = sp.children[t];
        if (!child) continue;
        ++count;
        if (child->parent != &sp || !child->inUse || child->threadNumber != t) return false;
    }
    return count == sp.activeChildren.load(std::memory_order_relaxed) && pool.blocksInUse >= count &&
           pool.blocksInUse <= HelperBlocksPerThread * MaxSearchThreads;
}
