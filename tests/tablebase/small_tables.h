// SPDX-License-Identifier: GPL-3.0-or-later
// Tables the tests generate once per run into a scratch folder: every
// three-man table and KQKR (35 moves at most, seconds to make), by two
// worker threads so that the checks of their values cover the shared
// passes (the files are the same for any count of threads). A second
// folder holds the three-man tables alone. Both go when the run ends.
#pragma once

#include <string>
#include <vector>

struct SmallTables {
    std::string all;        // 3-man tables and KQKR
    std::string threeOnly;  // 3-man tables
    bool ok = false;
};

const SmallTables& smallTables();

// A fresh folder /tmp/PREFIX-XXXXXX, removed with its contents at the end;
// `path` is empty when the system refused one.
struct ScratchFolder {
    std::string path;
    explicit ScratchFolder(const char* prefix);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// Every byte of a file (none when it cannot be read).
std::vector<char> readFile(const std::string& path);

// Registers the tables of `folder` for the engine (path, cache of `cacheMb`)
// as a front end setting NalimovPath would; "" releases them.
void useTablebases(const std::string& folder, int cacheMb = 32);
