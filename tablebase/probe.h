// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's side of the tablebases: starting the kit from the path and
// cache size of the settings, and probing a position.
#pragma once

#include <cstddef>
#include <string>

#include "board/position.h"
#include "tablebase/result.h"

// The folders the tables are looked for in: the configured path, then the
// user's own "tablebases" folder in the data folder when it exists.
std::string tablebaseFolders();
// Does nothing unless the tables are not initialised (tablebaseMaxPieces
// below 0) and tablebaseFolders() names a folder. Registers their tables, prints a line
// for every file the kit refused, and lends the kit a cache of the configured
// size once tables were found (largest piece count 0 when there were none or
// the memory could not be had).
void initTablebases();
// Frees the cache block and marks the tables not initialised (-1).
void releaseTablebases();
// The largest piece count (kings included) of the tables found: -1 while not
// initialised, 0 when initialised without usable tables (or without the
// memory for their cache). Read by the memory report, "egtb" and the root
// search; a read-only view: only initTablebases and releaseTablebases change it.
extern const int& tablebaseMaxPieces;
// Bytes of the cache block lent to the kit (0 when none).
std::size_t tablebaseCacheBytes();

// Probes the position: true with the tables' answer for the side to move in
// *result, false when no registered table has it.
bool probeTablebases(const Position& pos, TablebaseResult* result);
