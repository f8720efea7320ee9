// SPDX-License-Identifier: GPL-3.0-or-later
// The stop and poll state every node search reads. A search thread record
// stops when its flag is set (by the poll, or by a sibling's fail high); the
// main thread's record also polls: every so many nodes and tablebase probes
// it runs the root's handler, which reads input, takes a ponder hit and
// enforces the time limit.
#pragma once

#include <atomic>

#include "search/thread.h"

// The poll mask of a new search, until an iteration long enough to measure
// the speed sets it: about a millisecond of nodes, so that a move of a few
// centiseconds (a bullet clock running out) is not overrun before the first
// poll.
constexpr int FirstPollMask = 1023;
constexpr int FirstProbePollInterval = 100;  // tablebase probes

struct SearchPoll {
    int nodeMask = FirstPollMask;                 // poll when (nodes & nodeMask) == 0
    int probeInterval = FirstProbePollInterval;   // poll after this many tablebase probes
    int probeCount = 0;                           // the main thread's probes in this iteration
    void (*handler)(void* owner) = nullptr;       // the root's poll, given its owner
    void* owner = nullptr;
};

inline bool searchStopped(const SearchThread& th) { return th.stopFlag.load(std::memory_order_relaxed) != 0; }

// Runs the root's poll at once (main thread only).
inline void pollSearchNow(SearchThread& th) {
    if (th.poll && th.poll->handler) th.poll->handler(th.poll->owner);
}
// The node counter says a poll is due (main thread only).
inline bool pollDue(const SearchThread& th) { return th.poll && (th.nodes & th.poll->nodeMask) == 0; }
inline void pollIfDue(SearchThread& th) {
    if (pollDue(th)) pollSearchNow(th);
}
// Counts a tablebase probe of the main thread; true when it is time to poll.
inline bool probePollDue(SearchThread& th) {
    return th.poll && ++th.poll->probeCount % th.poll->probeInterval == 0;
}
