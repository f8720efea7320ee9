// What the search takes from the game state beside the clocks of
// common/game_state.h: the root move restriction of UCI "searchmoves" and
// the input poll the shell hands it at start-up, so that the search reads
// and dispatches commands while it thinks without including the shell.
#pragma once

#include "common/game_state.h"

// UCI "go ... searchmoves": coordinate moves separated by blanks; empty
// means every root move is searched.
constexpr int SearchMovesTextSize = 2048;
extern char searchMovesText[SearchMovesTextSize];

// The shell's input poll: takes at most one complete input line, logs and
// dispatches it, and returns false when no line was waiting. Never waits.
using InputPoll = bool (*)();
void setInputPoll(InputPoll poll);
// Runs the installed poll; false when none is installed or nothing was read.
bool pollInput();
