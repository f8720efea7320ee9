// SPDX-License-Identifier: GPL-3.0-or-later
// Per-thread pawn hash tables: 32768 entries of 40 bytes each, indexed by the
// low 15 bits of pawnKey. An empty table is all bytes 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/position.h"
#include "common/thread_count.h"

constexpr int PawnTableEntries = 32768;
constexpr int PawnTableCount = MaxSearchThreads;  // one per possible search thread

struct alignas(8) PawnEntry {
    std::uint64_t pawnKey;
    std::uint16_t shelterWhite[3];  // king on files a-c, f-h, d-e; 0xFFFF = not computed
    std::uint16_t shelterBlack[3];
    std::uint8_t passedFiles[2];    // bit f: passed pawn on file f
    std::uint8_t pawnFileMask[2];   // bit f: any pawn on file f
    std::int16_t pawnScale[2];      // out of 256
    std::int32_t pawnMg;            // 1/64 centipawn, White's view
    std::int32_t pawnEg;            // 1/64 centipawn, White's view
};
static_assert(sizeof(PawnEntry) == 40);
constexpr std::size_t PawnTableBytes = sizeof(PawnEntry) * PawnTableEntries;  // one table

extern PawnEntry* pawnTables[PawnTableCount];

bool allocatePawnTables();  // all eight, cleared; false when memory is short
void freePawnTables();
void clearPawnTables();
