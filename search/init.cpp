// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/init.h"

#include "eval/pawn_table.h"
#include "search/parallel.h"
#include "search/tt.h"

// Copies seven settings one for one; materialImportance becomes importance.
MaterialParameters materialParametersOf(const EngineSettings& s) {
    MaterialParameters p;
    p.minorVsPawns = s.minorVsPawns;
    p.rookVsPawns = s.rookVsPawns;
    p.rookVsMinor = s.rookVsMinor;
    p.twoMinorsVsRook = s.twoMinorsVsRook;
    p.threeMinorsVsQueen = s.threeMinorsVsQueen;
    p.twoRooksVsQueen = s.twoRooksVsQueen;
    p.importance = s.materialImportance;
    return p;
}

// The evaluations remembered so far were made with the old parameters, so they are forgotten.
void useMaterialSettings(const EngineSettings& s) {
    setMaterialParameters(materialParametersOf(s));
    forgetLastEvaluations();
}

// The parameters are set before buildMaterialTable because the table is built from them. Success
// needs the table entries, the last pawn table and the material table to be non-null.
bool initEngineTables(const EngineSettings& s) {
    ttAllocate(s.ttMask);
    allocatePawnTables();
    useMaterialSettings(s);
    buildMaterialTable();
    return transTable.entries && pawnTables[PawnTableCount - 1] && materialTable;
}

// Returns whatever rebuildMaterialTable reports.
bool rebuildMaterialTableFrom(const EngineSettings& s) {
    useMaterialSettings(s);
    return rebuildMaterialTable();
}

void freeEngineTables() {
    ttFree();
    freePawnTables();
    freeMaterialTable();
}
