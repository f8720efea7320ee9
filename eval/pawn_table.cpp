// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/pawn_table.h"

#include <cstdlib>
#include <cstring>

PawnEntry* pawnTables[PawnTableCount] = {};

bool allocatePawnTables() {
    // Releases any tables from an earlier call first, so calling it again replaces them instead of
    // leaking them.
    freePawnTables();
    for (auto& table : pawnTables) {
        table = static_cast<PawnEntry*>(std::malloc(PawnTableBytes));
        // On failure the tables already allocated stay in place and the remaining slots stay null.
        if (!table) return false;
    }
    // Fills every new table with 0xFF, which marks all its entries as empty.
    clearPawnTables();
    return true;
}

void freePawnTables() {
    for (auto& table : pawnTables) {
        std::free(table);
        table = nullptr;
    }
}

void clearPawnTables() {
    for (auto* table : pawnTables)
        if (table) std::memset(table, 0xFF, PawnTableBytes);
}
