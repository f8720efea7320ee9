// One-time set-up of the tables below the shell that are not fixed data:
// the evaluation's pawn and material tables and the transposition table.
// The engine, the tools and the tests share it.
#pragma once

// Allocates the tables: the transposition table for `ttMask` (entries - 4,
// a power of two minus one), the material table from its parameters.
// False when memory is short (the engine then reports it and stops).
#include <cstdint>

bool initEngineTables(std::int32_t ttMask);
// Releases the tables initEngineTables allocated; the pointers become null.
void freeEngineTables();
