// Tables the tests generate once per run into a scratch folder: every
// three-man table and KQKR (35 moves at most, seconds to make). A second
// folder holds the three-man tables alone. Both go when the run ends.
#pragma once

#include <string>

struct SmallTables {
    std::string all;        // 3-man tables and KQKR
    std::string threeOnly;  // 3-man tables
    bool ok = false;
};

const SmallTables& smallTables();

// Registers the tables of `folder` for the engine (path, cache of `cacheMb`)
// as a front end setting NalimovPath would; "" releases them.
void useTablebases(const std::string& folder, int cacheMb = 32);
