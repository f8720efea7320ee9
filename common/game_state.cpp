// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/game_state.h"

#include "platform/clock.h"

// Set during static initialisation, so until restartGameClock the clock counts from program start.
static std::uint32_t gameStartMs = nowMs();

std::uint32_t gameClockMs() { return nowMs() - gameStartMs; }

void restartGameClock() { gameStartMs = nowMs(); }
