// The precomputed material table: one 32-bit entry per material distribution
// with at most two of each piece per side, indexed by the low 24 bits of the
// material key. Entry: bits 0-15 imbalance score (1/32 centipawn, White's view),
// bits 16-23 phase (0..64), bits 24-31 material flags.
#pragma once

#include <cstdint>

#include "board/position.h"

using MaterialEntry = std::uint32_t;
constexpr int MaterialIndexCount = 531441;     // 9 * 9 * 3^8 distributions
constexpr int MaterialTableEntries = 552960;   // allocated entries (2,211,840 bytes)

extern MaterialEntry* materialTable;

// Builds the table from the current option values; does nothing if it exists.
// Returns false when memory is short.
bool buildMaterialTable();
void freeMaterialTable();
MaterialEntry materialProbe(const Position& pos);
