#include "search/parallel.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <thread>

#include "platform/check.h"
#include "common/settings.h"
#include "platform/event.h"
#include "platform/spin_lock.h"
#include "platform/thread.h"
#include "search/search.h"

std::atomic<int> idleCount{0};

namespace {

// What a thread slot owns: its wake-up event and its helper blocks. Slots are
// allocated once, when their thread is first wanted, and never freed, since
// their threads are never ended (not even at exit: an event may still have a
// sleeper then).
struct ThreadSlot {
    AutoResetEvent wake;
    Position blocks[HelperBlocksPerThread];
};

// Guards threadWork, splitBlocksInUse, threadsStarted and the child links of
// split nodes.
SpinLock splitLock;
// The position each thread is to search; null while the thread is idle.
// Written under splitLock, read unlocked by the thread it names.
std::atomic<Position*> threadWork[MaxSearchThreads];
ThreadSlot* slots[MaxSearchThreads];
int splitBlocksInUse = 0;
std::atomic<int> threadsStarted{1};  // the main thread is always there
// Set between searches; helpers then sleep on their events.
std::atomic<bool> searchEnded{true};
// Threads taking part in the running search (slots 0..searchThreads - 1);
// set by the main thread between searches.
std::atomic<int> searchThreads{1};

int blockLimit() { return HelperBlocksPerThread * searchThreads.load(std::memory_order_relaxed); }

// A helper sleeps while no search runs or the running one does without it.
bool helperRests(int t) {
    return searchEnded.load(std::memory_order_acquire) || t >= searchThreads.load(std::memory_order_relaxed);
}

void cpuPause() {
#if defined(__i386__) || defined(__x86_64__)
    __builtin_ia32_pause();
#endif
}

// The one place that takes the split lock and a node lock together, in that
// order: merging a helper's result into its split node and stopping a
// helper's siblings.
void lockSplitNode(Position& node) {
    spinLock(splitLock);
    spinLock(node.nodeLock);
}

void unlockSplitNode(Position& node) {
    spinUnlock(node.nodeLock);
    spinUnlock(splitLock);
}

// A free block of thread t's slot, else the first free one of any slot.
// Below the block limit one is free, since every thread of the search has
// its slot.
Position* freeBlock(int t) {
    if (slots[t])
        for (Position& block : slots[t]->blocks)
            if (!block.inUse) return &block;
    for (int s = 0; s < MaxSearchThreads; ++s) {
        if (!slots[s]) continue;
        for (Position& block : slots[s]->blocks)
            if (!block.inUse) return &block;
    }
    return nullptr;
}

// Thread t has searched its block w: merge it and give the block back.
void finishSplitWork(int t, Position& w) {
    Position& parent = *w.parent;
    lockSplitNode(parent);
    mergeSplitResult(parent, w);
    parent.children[t] = nullptr;
    parent.activeChildren.fetch_sub(1, std::memory_order_release);
    ZARN_ASSERT(splitNodeIsOk(parent));
    spinUnlock(parent.nodeLock);
    releaseSplitBlock(w);
    threadWork[t].store(nullptr, std::memory_order_relaxed);
    spinUnlock(splitLock);
}

// Counts the thread as idle. False for a helper when the search has ended
// meanwhile (checked under the lock, so that endParallelSearch, once it saw
// no idle thread, sees none come back), or when it takes no part in the
// search (a wake-up left over from a search with more threads).
bool enterIdle(int t, Position* waitFor) {
    SpinGuard hold(splitLock);
    if (!waitFor && helperRests(t)) return false;
    idleCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool idleSpinOver(int t, const Position* waitFor) {
    if (threadWork[t].load(std::memory_order_relaxed)) return true;
    if (!waitFor) return searchEnded.load(std::memory_order_relaxed);
    return waitFor->activeChildren.load(std::memory_order_relaxed) == 0;
}

// The idle spin. After a short burst the thread also yields its processor
// at every look: with more threads than free processors (a busy machine) a
// pure spin would keep the thread it waits for from running.
void waitForWork(int t, const Position* waitFor) {
    constexpr int PureSpins = 1000;
    for (int spins = 0; !idleSpinOver(t, waitFor); ++spins) {
        if (spins < PureSpins)
            cpuPause();
        else
            std::this_thread::yield();
    }
}

// Leaves the idle spin; returns the thread's work: a block to search, or
// waitFor itself when there is none (the split is over, or for a helper, the
// search).
Position* leaveIdle(int t, Position* waitFor) {
    SpinGuard hold(splitLock);
    if (!threadWork[t].load(std::memory_order_relaxed)) threadWork[t].store(waitFor, std::memory_order_relaxed);
    idleCount.fetch_sub(1, std::memory_order_relaxed);
    return threadWork[t].load(std::memory_order_relaxed);
}

// Thread t's life between work: a helper's whole life (waitFor null), or a
// splitting thread's wait for its split node waitFor, during which it
// searches its own block and whatever other split points give it.
void idleLoop(int t, Position* waitFor) {
    for (;;) {
        if (!waitFor)
            while (helperRests(t)) eventWait(slots[t]->wake);
        if (!enterIdle(t, waitFor)) continue;
        waitForWork(t, waitFor);
        Position* w = leaveIdle(t, waitFor);
        if (w == waitFor) {
            if (waitFor) return;
            continue;
        }
        w->split.best = searchSplit(*w);
        finishSplitWork(t, *w);
    }
}

void helperMain(void* argument) {
    const int t = int(reinterpret_cast<std::intptr_t>(argument));
    {
        SpinGuard hold(splitLock);
        threadsStarted.fetch_add(1, std::memory_order_release);
    }
    idleLoop(t, nullptr);
}

// The helpers of the search leave their sleep for the idle spin.
void wakeHelpers() {
    for (int t = 1; t < searchThreads.load(std::memory_order_relaxed); ++t) eventSet(slots[t]->wake);
}

bool allocateSlot(int t) {
    if (slots[t]) return true;
    slots[t] = new (std::nothrow) ThreadSlot;
    if (!slots[t]) return false;
    for (Position& block : slots[t]->blocks) block.inUse = 0;
    return true;
}

}  // namespace

// The board and everything up to the killers, the used part of the undo and
// check stacks and p's line at the split ply. The move lists stay behind:
// the copy takes its moves from p.
Position* copyForSplit(Position& p, int t) {
    if (splitBlocksInUse >= blockLimit()) return nullptr;
    Position* c = freeBlock(t);
    if (!c) return nullptr;
    splitBlocksInUse++;
    constexpr std::size_t head = offsetof(Position, killers) + sizeof(Position::killers);
    std::memcpy(static_cast<void*>(c), static_cast<const void*>(&p), head);
    int h = p.historyPly + 1;
    if (h > MaxHistoryPly - 1) h = MaxHistoryPly - 1;
    std::memcpy(c->undo, p.undo, sizeof(UndoEntry) * std::size_t(h + 1));
    std::memcpy(c->checkers, p.checkers, sizeof(std::int32_t) * std::size_t(h + 1));
    const int ply = p.ply;
    c->pvLength[ply] = p.pvLength[ply];
    for (int i = ply; i < p.pvLength[ply] && i < MaxPly; ++i) c->pv[ply][i] = p.pv[ply][i];
    c->firstMove[ply] = 0;
    if (ply + 1 < MaxPly) c->firstMove[ply + 1] = 0;
    c->threadNumber = t;
    c->inUse = 1;
    c->stopFlag.store(0, std::memory_order_relaxed);
    c->nodes = 0;
    c->parent = &p;
    c->activeChildren.store(0, std::memory_order_relaxed);
    for (Position*& child : c->children) child = nullptr;
    return c;
}

void mergeSplitResult(Position& parent, Position& w) {
    SplitState& s = parent.split;
    const int ply = parent.ply;
    if (!searchStopped(w) && w.split.best > s.best) {
        s.best = w.split.best;
        if (w.split.best > s.alpha) {
            s.alpha = w.split.best;
            s.bestMove = w.split.bestMove;
            parent.pvLength[ply] = w.pvLength[ply];
            for (int i = ply; i < w.pvLength[ply] && i < MaxPly; ++i) parent.pv[ply][i] = w.pv[ply][i];
            for (int k = ply; k < MaxPly; ++k)
                for (int j = 0; j < 4; ++j) parent.killers[k][j] = w.killers[k][j];
        }
    }
    parent.nodes += std::int32_t(w.nodes);
    if (w.selDepth > parent.selDepth) parent.selDepth = w.selDepth;
}

void releaseSplitBlock(Position& block) {
    splitBlocksInUse--;
    block.inUse = 0;
}

int startSearchThreads(int threads) {
    if (threads > MaxSearchThreads) threads = MaxSearchThreads;
    // A block and its lock are free between searches.
    for (ThreadSlot* slot : slots) {
        if (!slot) continue;
        for (Position& block : slot->blocks) {
            block.inUse = 0;
            spinUnlock(block.nodeLock);
        }
    }
    for (auto& work : threadWork) work.store(nullptr, std::memory_order_relaxed);
    splitBlocksInUse = 0;
    if (threads > 1 && !allocateSlot(0)) return searchThreadsStarted();
    int wanted = threadsStarted.load(std::memory_order_acquire);
    for (int t = wanted; t < threads; ++t) {
        if (!allocateSlot(t)) break;
        if (!startThread(helperMain, reinterpret_cast<void*>(std::intptr_t(t)))) break;
        wanted = t + 1;
    }
    while (threadsStarted.load(std::memory_order_acquire) < wanted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return wanted;
}

int searchThreadsStarted() { return threadsStarted.load(std::memory_order_acquire); }

void beginParallelSearch(Position& main) {
    main.stopFlag.store(0, std::memory_order_relaxed);
    main.threadNumber = 0;
    main.parent = nullptr;
    main.activeChildren.store(0, std::memory_order_relaxed);
    for (Position*& child : main.children) child = nullptr;
    const int started = searchThreadsStarted();
    const int threads = settings.threads < started ? settings.threads : started;
    searchThreads.store(threads < 1 ? 1 : threads, std::memory_order_relaxed);
    ZARN_ASSERT(idleCount.load() == 0);
    {
        SpinGuard hold(splitLock);
        threadWork[0].store(&main, std::memory_order_relaxed);
        searchEnded.store(false, std::memory_order_release);
    }
    wakeHelpers();
}

void endParallelSearch() {
    {
        SpinGuard hold(splitLock);
        searchEnded.store(true, std::memory_order_release);
    }
    while (idleCount.load(std::memory_order_acquire) != 0) cpuPause();
}

bool split(Position& p) {
    spinLock(splitLock);
    const int threads = searchThreads.load(std::memory_order_relaxed);
    bool someoneIdle = false;
    for (int t = 0; t < threads; ++t)
        if (!threadWork[t].load(std::memory_order_relaxed)) someoneIdle = true;
    if (!someoneIdle || splitBlocksInUse >= blockLimit() || searchStopped(p)) {
        spinUnlock(splitLock);
        return false;
    }
    const int me = p.threadNumber;
    threadWork[me].store(nullptr, std::memory_order_relaxed);
    p.activeChildren.store(0, std::memory_order_relaxed);
    for (Position*& child : p.children) child = nullptr;
    for (int t = 0; t < threads; ++t) {
        if (threadWork[t].load(std::memory_order_relaxed)) continue;
        Position* c = copyForSplit(p, t);
        if (!c) break;
        p.children[t] = c;
        p.activeChildren.fetch_add(1, std::memory_order_relaxed);
    }
    ZARN_ASSERT(splitNodeIsOk(p));
    // The copies are complete before a thread can see its work.
    for (int t = 0; t < threads; ++t)
        if (p.children[t]) threadWork[t].store(p.children[t], std::memory_order_release);
    spinUnlock(splitLock);
    idleLoop(me, &p);
    return true;
}

void stopSplitTree(Position& pos) {
    SpinGuard hold(pos.nodeLock);
    pos.stopFlag.store(1, std::memory_order_relaxed);
    for (Position* child : pos.children)
        if (child) stopSplitTree(*child);
}

void stopSearchThreads(Position& root) {
    SpinGuard hold(splitLock);
    stopSplitTree(root);
}

void stopSplitSiblings(Position& parent, const Position& self) {
    lockSplitNode(parent);
    if (!searchStopped(self)) {
        for (Position* child : parent.children)
            if (child && child != &self) stopSplitTree(*child);
    }
    unlockSplitNode(parent);
}

bool splitNodeIsOk(const Position& pos) {
    int count = 0;
    for (int t = 0; t < MaxSearchThreads; ++t) {
        const Position* child = pos.children[t];
        if (!child) continue;
        ++count;
        if (child->parent != &pos || !child->inUse || child->threadNumber != t) return false;
    }
    return count == pos.activeChildren.load(std::memory_order_relaxed) && splitBlocksInUse >= count &&
           splitBlocksInUse <= HelperBlocksPerThread * MaxSearchThreads;
}
