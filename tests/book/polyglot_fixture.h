// SPDX-License-Identifier: GPL-3.0-or-later
// A Polyglot book made by Polyglot itself ("polyglot make-book") from a few
// games, for the tests that read one the way players get them. Tests skip
// when the program is not installed.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace polyglotfixture {

// White wins the two games with 4. O-O and loses the one with 1... c5, the
// d4 games are a draw and a black win with ...O-O. Polyglot weighs a move
// 2 per win and 1 per draw of the side that plays it and leaves out moves
// of weight 0, so the start position has e4 (4) and d4 (1), and 1. e4 is
// answered by c5 (2) alone.
constexpr const char* SmallPgn =
    "[Event \"1\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O Be7 1-0\n\n"
    "[Event \"2\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O Nf6 1-0\n\n"
    "[Event \"3\"]\n[Result \"1/2-1/2\"]\n\n1. d4 d5 2. c4 e6 1/2-1/2\n\n"
    "[Event \"4\"]\n[Result \"0-1\"]\n\n1. e4 c5 2. Nf3 d6 0-1\n\n"
    "[Event \"5\"]\n[Result \"0-1\"]\n\n1. d4 Nf6 2. c4 g6 3. Nc3 Bg7 4. e4 d6 5. Nf3 O-O 0-1\n\n";

// The polyglot program, or empty when it is not installed.
inline std::string polyglotProgram() {
    for (const char* path : {"/usr/games/polyglot", "/usr/bin/polyglot", "/usr/local/bin/polyglot"})
        if (access(path, X_OK) == 0) return path;
    return "";
}

// Writes SmallPgn to `folder`/small.pgn and makes `folder`/book.bin from
// it, every game's moves kept; true when the book was made.
inline bool makeSmallBook(const std::string& folder) {
    std::ofstream(folder + "/small.pgn") << SmallPgn;
    const std::string command = "cd '" + folder + "' && '" + polyglotProgram() +
                                "' make-book -pgn small.pgn -bin book.bin -min-game 1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 && access((folder + "/book.bin").c_str(), R_OK) == 0;
}

}  // namespace polyglotfixture
