// SPDX-License-Identifier: GPL-3.0-or-later
// Opening books built by the engine itself ("/CB") for the tests that need
// one in a folder of their own.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/e2e/engine_process.h"

// Five games of one line: every position of it has frequency 5, so the book
// plays 1. e4 at once from the initial position.
inline std::string fiveGames() {
    std::string pgn;
    for (int i = 0; i < 5; ++i) pgn += "[Event \"?\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 1-0\n\n";
    return pgn;
}

// Builds ZarnBook.bin in `dir` from `pgn` (written there as games.pgn) with
// "/CB"; returns the lines after the banner. `status` is the exit status
// expected: 0 when a book was written.
inline std::vector<std::string> buildBookIn(const ScratchDir& dir, const std::string& pgn, int status = 0) {
    dir.write("games.pgn", pgn);
    EngineLaunch launch;
    launch.program = ZARN_ENGINE;
    launch.workDir = dir.path();
    launch.arguments = {"/CB", "games.pgn"};
    EngineProcess engine(launch);
    std::vector<std::string> lines = engine.readAll(30000);
    EXPECT_EQ(engine.waitExit(30000), status);
    return lines.size() > 3 ? std::vector<std::string>(lines.begin() + 3, lines.end()) : std::vector<std::string>{};
}
