/*
 * Holds the search-moves text and the installed input poll that pollInput runs.
 */
#include "search/limits.h"

char searchMovesText[SearchMovesTextSize] = "";

static InputPoll inputPoll = nullptr;

void setInputPoll(InputPoll poll) { inputPoll = poll; }

bool pollInput() { return inputPoll != nullptr && inputPoll(); }
