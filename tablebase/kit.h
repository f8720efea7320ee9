// SPDX-License-Identifier: GPL-3.0-or-later
// The tablebase kit: registers the table files found in a list of folders,
// reads their entries through a cache block the engine lends it, and
// answers probes with a TablebaseResult from the side to move's view.
// Registration and the cache change only while no probe runs; probes may
// come from any number of threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tablebase/result.h"

constexpr int TbNoEnPassant = 127;

// Drops every earlier registration and registers the tables of the folders
// in `paths` (separated by "," or ";"). A file that fails its checks is
// refused, with a line in *messages naming it. Returns the largest number of
// men (kings included) among the registered tables: 0, 3, 4 or 5.
int kitInitialise(const char* paths, std::vector<std::string>* messages);
// Tables (materials) with both files registered by the last kitInitialise.
int kitTableCount();
// The kit keeps blocks of table entries in `block` (nullptr: none).
void kitSetCache(void* block, std::size_t bytes);
// Signed table number of the ten counts (white's pawns .. queens, black's):
// negative for the colour-reversed table, 0 when none describes them.
int kitFindTable(const int counts[10]);
// Whether the file of `table` (a positive number) for the side to move is
// registered; side 0 is the table's first side.
bool kitTableAvailable(int table, int side);
// The entry of a position: each list holds a side's squares in slots
// type * 3 + k (pawn 0 .. queen 4) and its king in slot 15. `invert` is 1
// when the first list is black's. An en-passant square a pawn of the side
// to move could take on gives NoIndex: the tables hold positions without
// that right, so such a probe answers "no information".
std::uint64_t kitIndex(int table, int side, const int* firstList, const int* secondList, int epSquare, int invert);
// True with the entry's answer in *result; false when the tables give no
// information (no such file or entry, a read failed, NoIndex).
bool kitProbe(int table, int side, std::uint64_t index, TablebaseResult* result);
