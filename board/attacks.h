// SPDX-License-Identifier: GPL-3.0-or-later
// Geometry tables, attack queries on a position and bit utilities.
// Sliding attacks come from the position's neighbour table and the rays.
#pragma once

#include <bit>

#include "board/position.h"

// Bit utilities.
constexpr int lowestSquare(U64 b) { return std::countr_zero(b); }
constexpr int highestSquare(U64 b) { return 63 - std::countl_zero(b); }
constexpr U64 clearLowest(U64 b) { return b & (b - 1); }
// The release programs target every x86-64 processor, so there is no popcnt
// instruction to count with: std::popcount would call into the compiler's
// library on every count. Summing bits in parallel lanes (2, 4, 8 bits, then
// all eight bytes by one multiply) costs a dozen inline operations.
constexpr int popCount(U64 b) {
#if defined(__POPCNT__)
    return std::popcount(b);
#else
    b -= (b >> 1) & 0x5555555555555555ULL;
    b = (b & 0x3333333333333333ULL) + ((b >> 2) & 0x3333333333333333ULL);
    b = (b + (b >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((b * 0x0101010101010101ULL) >> 56);
#endif
}
constexpr int chebyshevDistance(Square a, Square b) {
    int df = fileOf(a) - fileOf(b), dr = rankOf(a) - rankOf(b);
    df = df < 0 ? -df : df;
    dr = dr < 0 ? -dr : dr;
    return df > dr ? df : dr;
}

// The geometry tables, fixed data built at compile time (attacks.cpp).
struct Geometry {
    U64 bitOf[65];
    U64 notBitOf[65];
    int step[64][8];     // next square in direction d, NoSquare off the board
    U64 ray[65][8];      // squares from s in direction d, s excluded; row 64 all bits
    U64 rayFrom[65][8];  // ray with s included; row 64 all bits
    U64 rookReach[64];
    U64 bishopReach[64];
    int knightTargets[64][9];  // ended by -1, delta order +15,-15,+6,-6,+17,-17,+10,-10
    U64 knightAttacks[64];
    U64 kingAttacks[64];
    U64 pawnAttackSources[2][64];     // squares from which a pawn of colour c attacks s
    std::int8_t directionTo[64][64];  // lowest d with b on ray(a, d), -1 when none (bytes: hot in make)
    // Read for every slider the evaluation scores: bytes and half-words keep
    // them in the first-level cache (the int form took 100 KB).
    std::int8_t lineSpan[65][65][4];
    std::int8_t diagonalLength[64][2];
    std::int16_t kingZoneAim[64][2][64];  // codes up to target square << 8 | 63
};
extern const Geometry geometry;

// Each table under its own name.
inline constexpr const auto& bitOf = geometry.bitOf;
inline constexpr const auto& notBitOf = geometry.notBitOf;
inline constexpr const auto& step = geometry.step;
inline constexpr const auto& ray = geometry.ray;
inline constexpr const auto& rayFrom = geometry.rayFrom;
inline constexpr const auto& rookReach = geometry.rookReach;
inline constexpr const auto& bishopReach = geometry.bishopReach;
inline constexpr const auto& knightTargets = geometry.knightTargets;
inline constexpr const auto& knightAttacks = geometry.knightAttacks;
inline constexpr const auto& kingAttacks = geometry.kingAttacks;
inline constexpr const auto& pawnAttackSources = geometry.pawnAttackSources;
inline constexpr const auto& directionTo = geometry.directionTo;
inline constexpr const auto& lineSpan = geometry.lineSpan;
inline constexpr const auto& diagonalLength = geometry.diagonalLength;
inline constexpr const auto& kingZoneAim = geometry.kingZoneAim;

// A piece of colour c that attacks square q (q must be occupied), or 64.
int findAttacker(const Position& pos, Square q, int colour);
// How many pieces of colour c attack q, batteries included (q occupied).
int countAttackers(const Position& pos, Square q, int colour);
// Squares attacked by a slider on s along directions first..last (inclusive).
inline U64 slideAttacks(const Position& pos, Square s, int first, int last) {
    U64 result = 0;
    for (int d = first; d <= last; ++d) {
        int n = pos.neighbour[s][d];
        result |= (ray[s][d] & ray[n][d ^ 1]) | bitOf[n];
    }
    return result;
}
// Quiet targets of a slider (empty squares only) along directions first..last.
inline U64 slideQuietTargets(const Position& pos, Square s, int first, int last) {
    U64 result = 0;
    for (int d = first; d <= last; ++d) result |= ray[s][d] & ray[pos.neighbour[s][d]][d ^ 1];
    return result;
}
// Nearest occupied square from an empty (or any) square q in direction d, NoSquare when none.
inline int nearestAlong(const Position& pos, Square q, int d) {
    U64 b = ray[q][d] & pos.occupied;
    if (!b) return NoSquare;
    return (d & 1) ? highestSquare(b) : lowestSquare(b);
}
// Walks the square array from s in direction d: true when the first piece met
// is colour's piece of the given type or a queen.
bool firstPieceAlong(const Position& pos, Square s, int d, int colour, int type);
// True when a piece of colour attacks q; q may be empty (bounding pieces come
// from occupied and the rays, not from neighbour rows).
bool squareAttacked(const Position& pos, Square q, int colour);

// True when the entry holds colour's queen, or its rook on a rook line (d < 4)
// or bishop on a bishop line: a piece that slides along direction d.
constexpr bool slidesAlong(PieceCode p, int colour, int d) {
    return isColour(p, colour) && (typeOf(p) == Queen || typeOf(p) == (d < 4 ? Rook : Bishop));
}
