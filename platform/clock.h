// SPDX-License-Identifier: GPL-3.0-or-later
// Wall clocks: a millisecond counter for measuring thinking time and the
// game clock, and calendar time in seconds.
#pragma once

#include <cstdint>

// Milliseconds from an arbitrary fixed point; monotonic, wraps after 49 days
// (differences of two readings stay correct across the wrap).
std::uint32_t nowMs();

// Seconds since the calendar epoch.
std::int64_t calendarSeconds();

void sleepMs(int milliseconds);
