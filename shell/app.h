// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's large tables and their life: allocated together by initApp
// when a protocol is chosen, released together by freeAll at shutdown and
// before every re-initialisation.
#pragma once

#include "shell/game.h"

// The engine counts as initialised while the transposition table exists.
bool engineInitialised();

// Allocates the tables, builds the geometry tables, starts a new game and
// sets the time defaults. Returns 1, or 0 after printing
// "ERROR (not enough memory): initApp".
int initApp(Game& game);

// Releases every table allocated by initApp; the pointers become null.
void freeAll();

// The memory and tablebase status block printed after a protocol command,
// then the notes naming the configuration file and the book in use.
void printMemoryReport();

// Flushes standard output and ends the process with `code`.
[[noreturn]] void endProcess(int code);
