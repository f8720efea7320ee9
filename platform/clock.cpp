// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

// Gives steady-clock milliseconds truncated to 32 bits, calendar seconds from std::time, and a
// sleep of the calling thread.
std::uint32_t nowMs() {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return std::uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

std::int64_t calendarSeconds() { return std::int64_t(std::time(nullptr)); }

void sleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
