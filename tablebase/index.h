// SPDX-License-Identifier: GPL-3.0-or-later
// The index schemes of the distance-to-mate tables. A table lists its men
// in slots: 0 the first side's king, 1 the second side's king, then the
// first side's pieces (queens, rooks, bishops, knights, pawns) and the
// second side's in the same order; the first side's pawns move up the board.
//
// A position and its mirror images share one entry. Without pawns the board
// folds eightfold: the first king is brought into the triangle a1-d1-d4 and,
// when two images qualify (the king on the long diagonal), the smaller index
// wins. With pawns only the left-right mirror applies: the first king stands
// on files a-d. The king pair is one number (legal pairs only), every other
// man adds a factor of 64 (48 for a pawn, ranks 2-7).
#pragma once

#include <cstdint>

#include "tablebase/signature.h"

constexpr std::uint64_t NoIndex = ~std::uint64_t(0);

struct TbLayout {
    Signature sig;
    int men;                  // slots in use
    int colour[TablebaseMaxMen];     // 0 the first side, 1 the second
    int type[TablebaseMaxMen];       // 0 pawn .. 4 queen, 5 king
    bool pawns;
    std::uint64_t size;       // entries per side to move
};

TbLayout makeLayout(const Signature& sig);

// The entry of the men on `squares` (one per slot, a1 = 0), folded by the
// table's symmetry. NoIndex when no entry can hold them: the kings on one
// square or next to each other, a pawn on the first or last rank, a square
// outside the board.
std::uint64_t encodeIndex(const TbLayout& layout, const int* squares);
// The squares the entry stands for, as stored (the folded image). False
// for an index outside the table.
bool decodeIndex(const TbLayout& layout, std::uint64_t index, int* squares);
