#include "common/game_state.h"

#include "platform/clock.h"

GameControl gameControl = {6, 0, 0, CommandNone, {}, {-1, -1, 0}, 0, 0, BookTries, 0, 0, -1, 0, 0, 0};
// 60 plies: the deepest search (MaxDepthPlies, search/values.h).
TimeControl timeControl = {0, DefaultMoveTime, 0, {0, 0}, DefaultMoveTime, 60, InitialLagEstimate};
std::atomic<std::int32_t> stopRequest{StopNone};
std::int32_t searching = 0;

static std::uint32_t gameStartMs = nowMs();

std::uint32_t gameClockMs() { return nowMs() - gameStartMs; }

void restartGameClock() { gameStartMs = nowMs(); }
