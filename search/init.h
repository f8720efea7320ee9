// One-time set-up of everything below the shell: the board's geometry
// tables, the evaluation's pawn and material tables and the transposition
// table. The engine, the tools and the tests share it.
#pragma once

// Builds the geometry tables and allocates the others: the transposition
// table from settings.ttMask, the material table from the current settings.
// False when memory is short (the engine then reports it and stops).
bool initEngineTables();
// Releases the tables initEngineTables allocated; the pointers become null.
void freeEngineTables();
