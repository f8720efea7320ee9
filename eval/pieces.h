// SPDX-License-Identifier: GPL-3.0-or-later
// Piece activity and king safety: square tables, mobility, patterns of
// knights, bishops, rooks and queens, the attacks on the king zones, and the
// pawn shelter and storm cached in the pawn entry. Values in 1/64 centipawn.
#pragma once

#include <cstdint>

#include "board/position.h"
#include "eval/evaluate.h"
#include "eval/pawn_table.h"

namespace piece_rows {
// Files a..d by rank 1..8; files e..h mirror them.
constexpr std::int32_t knightMg[8][4] = {
    {-6984, -5596, -4208, -3514}, {-4880, -3492, -2104, -1410}, {-2776, -1388, 0, 694},
    {-1366, 22, 1410, 2104},      {-650, 738, 2126, 2820},      {-628, 760, 2148, 2842},
    {-2732, -1344, 44, 738},      {-11236, -3448, -2060, -1366},
};
constexpr std::int32_t knightEg[8][4] = {
    {-896, -672, -448, -336}, {-672, -448, -224, -112}, {-448, -224, 0, 112}, {-336, -112, 112, 224},
    {-336, -112, 112, 224},   {-448, -224, 0, 112},     {-672, -448, -224, -112}, {-896, -672, -448, -336},
};
constexpr std::int32_t bishopMg[8][4] = {
    {-1510, -1678, -1384, -1090}, {-1176, 168, -294, 0}, {-882, -294, 756, 294}, {-588, 0, 294, 1344},
    {-588, 0, 294, 1344},         {-882, -294, 756, 294}, {-1176, 168, -294, 0}, {-1008, -1176, -882, -588},
};
constexpr std::int32_t bishopEg[8][4] = {
    {-588, -392, -294, -196}, {-392, -196, -98, 0}, {-294, -98, 0, 98}, {-196, 0, 98, 196},
    {-196, 0, 98, 196},       {-294, -98, 0, 98},   {-392, -196, -98, 0}, {-588, -392, -294, -196},
};
constexpr std::int32_t rookMg[8][4] = {
    {-416, -208, 0, 208}, {-416, -208, 0, 208}, {-416, -208, 0, 208}, {-416, -208, 0, 208},
    {-416, -208, 0, 208}, {-416, -208, 0, 208}, {-416, -208, 0, 208}, {-416, -208, 0, 208},
};
constexpr std::int32_t queenMg[8][4] = {
    {-1578, -1186, -990, -794}, {-784, -392, -196, 0}, {-588, -196, 0, 196}, {-392, 0, 196, 392},
    {-392, 0, 196, 392},        {-588, -196, 0, 196},  {-784, -392, -196, 0}, {-1176, -784, -588, -392},
};
constexpr std::int32_t queenEg[8][4] = {
    {-1296, -864, -648, -432}, {-864, -432, -216, 0}, {-648, -216, 0, 216}, {-432, 0, 216, 432},
    {-432, 0, 216, 432},       {-648, -216, 0, 216},  {-864, -432, -216, 0}, {-1296, -864, -648, -432},
};
constexpr std::int32_t kingMg[8][4] = {
    {2814, 3752, 1876, 0}, {2814, 3752, 1876, 0}, {2814, 3752, 1876, 0}, {2814, 3752, 1876, 0},
    {2814, 3752, 1876, 0}, {2814, 3752, 1876, 0}, {2814, 3752, 1876, 0}, {2814, 3752, 1876, 0},
};
constexpr std::int32_t kingEgCentre[8][4] = {
    {-4812, -3208, -2406, -1604}, {-3208, -1604, -802, 0}, {-2406, -802, 0, 802}, {-1604, 0, 802, 1604},
    {-1604, 0, 802, 1604},        {-2406, -802, 0, 802},   {-3208, -1604, -802, 0}, {-4812, -3208, -2406, -1604},
};
// King endgame with all pawns on files a-c, files a..h by rank 1..8.
constexpr std::int32_t kingEgQueenSide[8][8] = {
    {-2406, -1604, -1604, -2406, -3208, -4008, -4812, -5608},
    {-802, 0, 0, -802, -1604, -2406, -3208, -4008},
    {0, 802, 802, 0, -802, -1604, -2406, -3208},
    {802, 1604, 1604, 802, 0, -802, -1604, -2406},
    {802, 1604, 1604, 802, 0, -802, -1604, -2406},
    {0, 802, 802, 0, -802, -1604, -2406, -3208},
    {-802, 0, 0, -802, -1604, -2406, -3208, -4008},
    {-2406, -1604, -1604, -2406, -3208, -4008, -4812, -5608},
};
constexpr SquareTable fromFullRows(const std::int32_t (&rows)[8][8], bool reverseFiles) {
    SquareTable table{};
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            table[rank * 8 + file] = rows[rank][reverseFiles ? 7 - file : file];
    return table;
}
}  // namespace piece_rows

// Square tables, 1/64 centipawn, White's view (the rook's endgame table is 0).
inline constexpr SquareTable knightSquareMg = fromHalfRows(piece_rows::knightMg);
inline constexpr SquareTable knightSquareEg = fromHalfRows(piece_rows::knightEg);
inline constexpr SquareTable bishopSquareMg = fromHalfRows(piece_rows::bishopMg);
inline constexpr SquareTable bishopSquareEg = fromHalfRows(piece_rows::bishopEg);
inline constexpr SquareTable rookSquareMg = fromHalfRows(piece_rows::rookMg);
inline constexpr SquareTable queenSquareMg = fromHalfRows(piece_rows::queenMg);
inline constexpr SquareTable queenSquareEg = fromHalfRows(piece_rows::queenEg);
inline constexpr SquareTable kingSquareMg = fromHalfRows(piece_rows::kingMg);
// King endgame tables: 0 pawns on both wings (or none), 1 all pawns on files
// a-c, 2 all pawns on files f-h.
inline constexpr SquareTable kingSquareEg[3] = {
    fromHalfRows(piece_rows::kingEgCentre),
    piece_rows::fromFullRows(piece_rows::kingEgQueenSide, false),
    piece_rows::fromFullRows(piece_rows::kingEgQueenSide, true),
};

// Mobility weights per counted square, 1/64 centipawn.
constexpr std::int32_t KnightMobilityMg = 28, KnightMobilityEg = 242;
constexpr std::int32_t BishopMobilityMg = 298, BishopMobilityEg = 232;
constexpr std::int32_t RookMobilityMg = 168, RookMobilityEg = 158;
constexpr std::int32_t QueenMobilityMg = 108, QueenMobilityEg = 74;

// King attack weights and the factor by number of attackers (out of 32).
constexpr std::int32_t KnightAttackWeight = 1882, BishopAttackWeight = 836;
constexpr std::int32_t RookAttackWeight = 1332, QueenAttackWeight = 1064;
inline constexpr std::int32_t attackFactor[5] = {0, -1, 37, 71, 100};

// Shelter by the relative rank index (1..4) of the nearest own pawn on a file,
// 2242 when there is none on those ranks; storm by the relative rank index of
// the nearest enemy pawn (2..4), 0 otherwise. 1/64 centipawn.
inline constexpr std::int32_t shelterByRank[8] = {2242, 0, 428, 1498, 1830, 2242, 2242, 2242};
inline constexpr std::int32_t stormByRank[8] = {0, 0, 4668, 1306, 620, 0, 0, 0};
constexpr std::int32_t PerfectShelterValue = 1588;  // replaces a shelter sum of 0
constexpr std::uint16_t ShelterUnknown = 0xFFFF;

// Pattern values, 1/64 centipawn.
constexpr std::int32_t BlockedBishopMg = 3840;
constexpr std::int32_t TrappedBishop = 3604;  // mg and eg, once per side
constexpr std::int32_t RookHalfOpenMg = 128, RookHalfOpenEg = 512;
constexpr std::int32_t RookOpenMg = 1942, RookOpenEg = 344;
constexpr std::int32_t RookTowardKingMg = 242, RookOnKingFileMg = 1706;
constexpr std::int32_t RookSeventhMg = 492, RookSeventhEg = 2052;
constexpr std::int32_t ShutInRookMg = 3840, ShutInRookPairMg = 1920;
constexpr std::int32_t QueenSeventhEg = 2840;

// Shelter cache of a colour for the king on files a-c, f-h and d-e: each value
// is the shelter sum of three files plus their storm.
void computeShelter(const Position& pos, int colour, std::uint16_t (&cache)[3]);

// Knights, bishops, rooks and queens of both colours, pawn attacks on the
// king zones counted first: square tables and mobility into mg and eg,
// attackers, attack weights and queen lines into the frame.
void evaluatePieces(const Position& pos, EvalFrame& frame);

// King endgame tables into eg; returns the middle-game king scores kW - kB
// (table value, attack term, shelter and storm, queen pressure).
std::int32_t evaluateKings(const Position& pos, EvalFrame& frame);
