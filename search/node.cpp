// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/node.h"

#include "board/movegen.h"
#include "search/ordering.h"

// Only the low 32 bits of the keys are compared, and only with positions inside the reversible
// plies counted by fifty.
bool isRepetition(const Position& pos) {
    // With three reversible plies or fewer, the same position with the same side to move cannot
    // have occurred yet.
    if (pos.fifty <= 3) return false;
    std::uint32_t key = std::uint32_t(pos.key);
    int oldest = pos.historyPly - pos.fifty;
    if (oldest < 0) oldest = 0;
    // Starts four plies back and steps by two, so only positions with the same side to move are
    // compared; e.g. historyPly 10 and fifty 6 give oldest 4 and check undo[6] and undo[4].
    for (int i = pos.historyPly - 4; i >= oldest; i -= 2)
        if (std::uint32_t(pos.undo[i].key) == key) return true;
    return false;
}

bool hasLegalMove(SearchThread& th) {
    genScoredMoves(th);
    return listHasLegalMove(th.pos, th.list, th.list.first[th.ply], th.list.first[th.ply + 1]);
}
