#include "search/init.h"

#include "eval/material.h"
#include "eval/pawn_table.h"
#include "search/tt.h"

bool initEngineTables(std::int32_t ttMask) {
    ttAllocate(ttMask);
    allocatePawnTables();
    buildMaterialTable();
    return transTable.entries && pawnTables[PawnTableCount - 1] && materialTable;
}

void freeEngineTables() {
    ttFree();
    freePawnTables();
    freeMaterialTable();
}
