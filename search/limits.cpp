#include "search/limits.h"

#include <chrono>

TimeControl timeControl = {0, 500, 0, {500, 500}, 500, 60, 20};
int stopRequest = StopNone;
int searching = 0;
int pondering = 0;
std::uint32_t thinkStart = 0;
char searchMovesText[SearchMovesTextSize] = "";

using SteadyClock = std::chrono::steady_clock;
static SteadyClock::time_point gameStart = SteadyClock::now();

std::uint32_t gameClockMs() {
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - gameStart);
    return std::uint32_t(elapsed.count());
}

void restartGameClock() { gameStart = SteadyClock::now(); }

static InputPoll inputPoll = nullptr;

void setInputPoll(InputPoll poll) { inputPoll = poll; }

bool pollInput() { return inputPoll != nullptr && inputPoll(); }
