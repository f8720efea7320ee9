// The input poll the shell hands the search at start-up, so that the search
// reads and dispatches commands while it thinks without including the shell.
// Shared on purpose: installed by the main thread between searches and run by
// it alone during one.
#pragma once

// The shell's input poll: takes at most one complete input line, logs and
// dispatches it, and returns false when no line was waiting. Never waits.
using InputPoll = bool (*)();
void setInputPoll(InputPoll poll);
// Runs the installed poll; false when none is installed or nothing was read.
bool pollInput();
