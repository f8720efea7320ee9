// SPDX-License-Identifier: GPL-3.0-or-later
// Perft: the number of leaf nodes of the legal move tree of a given depth,
// counted with the engine's own generators and make/unmake (every leaf is made
// and unmade, nothing is counted in bulk), and the reader of perft EPD lines
// "<fen> ;D1 20 ;D2 400 ...". Shared by zarn-perft and its tests.
#pragma once

#include <cstdlib>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/position.h"

// Deepest tree the per-ply move lists of a move stack allow from ply 0.
constexpr int PerftMaxDepth = MaxPly - 2;

// Leaf nodes depth plies below pos (1 for depth 0). pos stands `ply` plies
// below the root whose list is list.first[0]; the moves of each ply are
// generated into that ply's list. ply + depth must stay below
// PerftMaxDepth. Every promotion piece counts, the bishop included.
inline U64 perftCount(Position& pos, MoveStack& list, int ply, int depth) {
    if (depth <= 0) return 1;
    genAllOrEvasions(pos, list, ply, Promotions::All);
    const int first = list.first[ply], last = list.first[ply + 1];
    U64 nodes = 0;
    for (int i = first; i < last; ++i) {
        if (!makeMove(pos, list.entry[i].move)) continue;
        nodes += depth > 1 ? perftCount(pos, list, ply + 1, depth - 1) : 1;
        unmakeMove(pos);
    }
    return nodes;
}

struct PerftExpectation {
    int depth;
    U64 count;
};

struct PerftEpdLine {
    static constexpr int MaxFen = 128;
    static constexpr int MaxEntries = 16;
    char fen[MaxFen];
    int entryCount;
    PerftExpectation entries[MaxEntries];
};

enum class EpdRead { Ok, Blank, Malformed };

// Reads one EPD line: the FEN up to the first ';' and then ";D<depth> <count>"
// entries. Blank lines and lines starting with '#' are Blank.
inline EpdRead readPerftEpdLine(const char* line, PerftEpdLine& out) {
    out.fen[0] = '\0';
    out.entryCount = 0;
    while (*line == ' ' || *line == '\t') ++line;
    if (*line == '\0' || *line == '\n' || *line == '\r' || *line == '#') return EpdRead::Blank;
    const char* end = std::strchr(line, ';');
    if (end == nullptr) end = line + std::strlen(line);
    const char* fenEnd = end;
    while (fenEnd > line && (fenEnd[-1] == ' ' || fenEnd[-1] == '\t' || fenEnd[-1] == '\n' || fenEnd[-1] == '\r'))
        --fenEnd;
    const std::size_t length = std::size_t(fenEnd - line);
    if (length == 0 || length >= sizeof out.fen) return EpdRead::Malformed;
    std::memcpy(out.fen, line, length);
    out.fen[length] = '\0';
    for (const char* p = end; *p == ';';) {
        ++p;
        while (*p == ' ') ++p;
        if (*p != 'D') return EpdRead::Malformed;
        char* after = nullptr;
        const long depth = std::strtol(p + 1, &after, 10);
        if (after == p + 1 || depth < 1 || depth > PerftMaxDepth) return EpdRead::Malformed;
        p = after;
        while (*p == ' ') ++p;
        if (*p < '0' || *p > '9') return EpdRead::Malformed;
        const unsigned long long count = std::strtoull(p, &after, 10);
        if (out.entryCount == PerftEpdLine::MaxEntries) return EpdRead::Malformed;
        out.entries[out.entryCount++] = {int(depth), U64(count)};
        p = after;
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
        if (*p != ';' && *p != '\0') return EpdRead::Malformed;
    }
    return EpdRead::Ok;
}
