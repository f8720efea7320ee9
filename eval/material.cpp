#include "eval/material.h"

#include <cstdlib>

MaterialEntry* materialTable = nullptr;

bool buildMaterialTable() {
    if (materialTable) return true;
    materialTable = static_cast<MaterialEntry*>(std::calloc(MaterialTableEntries, sizeof(MaterialEntry)));
    return materialTable != nullptr;
}

void freeMaterialTable() {
    std::free(materialTable);
    materialTable = nullptr;
}
