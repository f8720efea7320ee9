// SPDX-License-Identifier: GPL-3.0-or-later
// Auto-reset events: a signal that wakes one waiting thread and then resets
// itself. Created unsignalled. Used where a thread sleeps between jobs
// (search helpers between searches), never on a hot path.
#pragma once

#include <condition_variable>
#include <mutex>

struct AutoResetEvent {
    std::mutex mutex;
    std::condition_variable wake;
    bool signalled = false;
};

// Signals the event; a signal with nobody waiting is kept until the next wait.
void eventSet(AutoResetEvent& event);
// Waits without time limit until the event is signalled, then resets it.
void eventWait(AutoResetEvent& event);
// As eventWait, but gives up after `milliseconds`; returns whether it was signalled.
bool eventWaitFor(AutoResetEvent& event, int milliseconds);
