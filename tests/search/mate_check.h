// SPDX-License-Identifier: GPL-3.0-or-later
// Checks of the mate-in-two collection shared by the search tests: the
// positions, and a brute-force test that a first move forces mate.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "search_setup.h"

namespace mate_check {

inline bool attackerMates(Position& pos, int moves, int ply);

// The defender, to move, is mated now or after every reply within
// `attackerMoves` further attacking moves. pos stands `ply` plies below the
// position asked about; each ply generates into its own list.
inline bool defenderLoses(Position& pos, int attackerMoves, int ply = 0) {
    MoveStack& list = scratchMoves();
    genAllOrEvasions(pos, list, ply, Promotions::NoBishop);
    const int first = list.first[ply], end = list.first[ply + 1];
    bool anyLegal = false;
    for (int i = first; i < end; ++i) {
        if (!makeMove(pos, list.entry[i].move)) continue;
        anyLegal = true;
        bool lost = attackerMates(pos, attackerMoves, ply + 1);
        unmakeMove(pos);
        if (!lost) return false;
    }
    return anyLegal || inCheck(pos);
}

inline bool attackerMates(Position& pos, int moves, int ply) {
    if (moves == 0) return false;
    MoveStack& list = scratchMoves();
    genAllOrEvasions(pos, list, ply, Promotions::NoBishop);
    const int first = list.first[ply], end = list.first[ply + 1];
    for (int i = first; i < end; ++i) {
        if (!makeMove(pos, list.entry[i].move)) continue;
        bool mates = defenderLoses(pos, moves - 1, ply + 1);
        unmakeMove(pos);
        if (mates) return true;
    }
    return false;
}

inline std::vector<std::string> matePositions() {
    std::vector<std::string> fens;
    std::ifstream in(std::string(ZARN_DATA_DIR) + "/mate2.epd");
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) fens.push_back(line);
    return fens;
}

}  // namespace mate_check
