#include "search/parallel.h"

std::atomic<int> idleCount{0};

bool split(Position&) { return false; }

void stopSplitTree(Position& pos) {
    pos.stopFlag.store(1, std::memory_order_relaxed);
    for (Position* child : pos.children)
        if (child) stopSplitTree(*child);
}

void beginParallelSearch(Position& main) {
    main.stopFlag.store(0, std::memory_order_relaxed);
    main.threadNumber = 0;
    idleCount.store(0, std::memory_order_relaxed);
}

void endParallelSearch() {
    while (idleCount.load(std::memory_order_acquire) != 0) {
    }
}
