// One-time set-up of the tables below the shell that are not fixed data:
// the evaluation's pawn and material tables and the transposition table.
// The engine, the tools and the tests share it.
#pragma once

// Allocates the tables: the transposition table from settings.ttMask, the
// material table from the current settings.
// False when memory is short (the engine then reports it and stops).
bool initEngineTables();
// Releases the tables initEngineTables allocated; the pointers become null.
void freeEngineTables();
