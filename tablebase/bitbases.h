// SPDX-License-Identifier: GPL-3.0-or-later
// The two bitbases of drawn endings, one bit per position with the pawn
// white: king and pawn against king (KPK), and king, bishop and rook pawn
// against king (KBPK). A set bit means white cannot win; a clear bit means
// white wins or the position cannot arise (two men on one square, adjacent
// kings, a pawn on the first or last rank, the side not to move in check).
// The tables are generated at build time by tools/bitbasegen.cpp, the one
// program that writes them; this header fixes their layout for both.
//
// Squares run a1 = 0 .. h8 = 63; side 0 is white to move, 1 black.
#pragma once

#include <cstdint>

constexpr int KpkBitbaseBytes = 65536;
constexpr int KbpkBitbaseBytes = 32768;

extern const std::uint8_t kpkBitbase[KpkBitbaseBytes];
extern const std::uint8_t kbpkBitbase[KbpkBitbaseBytes];

// KPK byte of a position; the bit within it is the pawn's file.
constexpr int kpkByteIndex(int side, int whiteKing, int blackKing, int pawnRank) {
    return ((side * 64 + whiteKing) * 64 + blackKing) * 8 + pawnRank;
}

// KBPK byte of a position with a pawn on file a (pawnFileBit 0) or h (1);
// the bit within it is the pawn's rank. The bishop enters only by the colour
// of its square, (file + rank) & 1: a set bit says the position is drawn
// wherever a bishop of that colour may legally stand.
constexpr int kbpkByteIndex(int side, int whiteKing, int blackKing, int bishopColour, int pawnFileBit) {
    return (((side * 64 + whiteKing) * 64 + blackKing) * 2 + bishopColour) * 2 + pawnFileBit;
}

// Lookups with the pawn given by its square (white pawn, white's view).
inline bool kpkIsDraw(int side, int whiteKing, int blackKing, int pawn) {
    return (kpkBitbase[kpkByteIndex(side, whiteKing, blackKing, pawn >> 3)] >> (pawn & 7)) & 1;
}
inline bool kbpkIsDraw(int side, int whiteKing, int blackKing, int bishopColour, int pawn) {
    return (kbpkBitbase[kbpkByteIndex(side, whiteKing, blackKing, bishopColour, (pawn & 7) & 1)] >> (pawn >> 3)) & 1;
}
