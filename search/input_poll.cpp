/*
 * Keeps the shell's installed input poll and runs it on request.
 */
#include "search/input_poll.h"

// Null until setInputPoll installs one.
static InputPoll inputPoll = nullptr;

void setInputPoll(InputPoll poll) { inputPoll = poll; }

bool pollInput() { return inputPoll != nullptr && inputPoll(); }
