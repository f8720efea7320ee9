// The points where the parallel search joins the single-threaded one. With
// one search thread no thread is ever idle, so no split is ever made and the
// search runs exactly as a plain alpha-beta search.
#pragma once

#include <atomic>

#include "board/position.h"

// SplitState::nodeType.
constexpr int SplitPV = 0, SplitZW = 1, SplitCheck = 2;

// Threads spinning idle during a search; a split is offered only when not 0.
extern std::atomic<int> idleCount;

// Offers the rest of the node's moves to idle threads. The caller has filled
// pos.split. True when the remaining moves were searched by the split (the
// result is then in pos.split.best and pos.split.bestMove).
bool split(Position& pos);

// Sets the stop flag of pos and of every position working for it.
void stopSplitTree(Position& pos);

// Start and end of a search: the main position becomes thread 0's work.
void beginParallelSearch(Position& main);
void endParallelSearch();
