// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/event.h"

#include <chrono>

// Each wait that returns true clears the flag under the mutex, so one signal releases one waiter.
void eventSet(AutoResetEvent& event) {
    {
        std::lock_guard<std::mutex> hold(event.mutex);
        event.signalled = true;
    }
    // Notifies after unlocking, so the woken thread does not block again on the mutex.
    event.wake.notify_one();
}

void eventWait(AutoResetEvent& event) {
    std::unique_lock<std::mutex> hold(event.mutex);
    event.wake.wait(hold, [&] { return event.signalled; });
    event.signalled = false;
}

bool eventWaitFor(AutoResetEvent& event, int milliseconds) {
    std::unique_lock<std::mutex> hold(event.mutex);
    if (!event.wake.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] { return event.signalled; }))
        return false;
    event.signalled = false;
    return true;
}
