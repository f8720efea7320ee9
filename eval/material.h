// SPDX-License-Identifier: GPL-3.0-or-later
// The precomputed material table: one 32-bit entry per material distribution
// with at most two of each piece per side, indexed by the low 24 bits of the
// material key. Entry: bits 0-15 imbalance score (1/32 centipawn, White's view),
// bits 16-23 phase (0..64 with at most one queen a side), bits 24-31 material flags.
//
// The score is added by the evaluation to bal * 3200, bal being the material
// balance in pawns (signed top byte of the key): it carries the balance factor
// k * bal, the base imbalance of the configuration and the user's option terms.
//
// The option terms and k come from the MaterialParameters in use, which the
// owner of the user's options hands over whenever they change.
#pragma once

#include <cstdint>

#include "board/position.h"

// The user's material options as the table is built from them.
struct MaterialParameters {
    std::int32_t minorVsPawns = 0;        // centipawns per minor of difference traded for pawns
    std::int32_t rookVsPawns = 0;         // centipawns per major of difference traded for pawns
    std::int32_t rookVsMinor = 0;         // centipawns: the exchange
    std::int32_t twoMinorsVsRook = 0;     // centipawns: two (or more) minors for a rook
    std::int32_t threeMinorsVsQueen = 0;  // centipawns: three (or more) minors for a queen or two rooks
    std::int32_t twoRooksVsQueen = 0;     // centipawns per queen against two rooks
    std::int32_t importance = 0;          // MaterialImportance, -100..100: sets the balance factor
};

using MaterialEntry = std::uint32_t;
constexpr int MaterialIndexCount = 531441;     // 9 * 9 * 3^8 distributions
constexpr int MaterialTableEntries = 552960;   // allocated entries (2,211,840 bytes)

// Material flags (bits 24-31 of an entry).
constexpr std::uint8_t MaterialWhiteSmall = 1;        // White's own material is small
constexpr std::uint8_t MaterialBlackSmall = 2;        // Black's own material is small
constexpr std::uint8_t MaterialWrongBishop = 16;      // wrong-bishop recogniser armed
constexpr std::uint8_t MaterialOppositeBishops = 32;  // opposite-bishop rule armed

constexpr int materialScore(MaterialEntry e) { return std::int16_t(e & 0xFFFF); }
constexpr int materialPhase(MaterialEntry e) { return int((e >> 16) & 0xFF); }
constexpr std::uint8_t materialFlags(MaterialEntry e) { return std::uint8_t(e >> 24); }
constexpr MaterialEntry makeMaterialEntry(int score, int phase, unsigned flags) {
    return MaterialEntry(std::uint16_t(score)) | MaterialEntry(phase & 0xFF) << 16 |
           MaterialEntry(flags & 0xFF) << 24;
}

// Piece counts of a distribution, indexed like Position::pieceCount
// ([colour][Pawn..Queen]; the king slot is ignored).
struct MaterialCounts {
    std::int32_t count[2][6];
};
MaterialCounts materialCountsOf(const Position& pos);

// Material balance in pawns (pawn 1, knight and bishop 3, rook 5, queen 10),
// White minus Black: the signed top byte of the material key.
constexpr int materialBalanceOf(std::int32_t materialKey) { return std::int8_t(std::uint32_t(materialKey) >> 24); }
int materialBalance(const MaterialCounts& m);
// Index of a distribution in the table (the low 24 bits of its material key);
// meaningful only when every piece count is 0..2 and every pawn count 0..8.
int materialIndex(const MaterialCounts& m);
// The distribution of a table index (inverse of materialIndex).
MaterialCounts materialCountsOfIndex(int index);
// 3 * (knights + bishops) + 5 * rooks + 10 * queens of both sides.
int materialPhaseOf(const MaterialCounts& m);

// A side's own material 3 * (knights + bishops) + 5 * (rooks + 2 * queens) of
// at most 15 is no threat to the enemy king.
constexpr int SmallMaterialLimit = 15;
constexpr bool isSmallMaterial(int knights, int bishops, int rooks, int queens) {
    return 3 * (knights + bishops) + 5 * (rooks + 2 * queens) <= SmallMaterialLimit;
}

// Balance factor k (1/32 centipawn per pawn of balance) for a MaterialImportance
// value: trunc(3.2 * (importance + 62.1875)); 199 for 0.
int materialBalanceFactor(int importance);
// The user's option term (1/32 centipawn, White's view) for a distribution.
int materialOptionTerm(const MaterialCounts& m, const MaterialParameters& p);
// The table entry of a distribution with at most two of each piece under
// the parameters p (what buildMaterialTable stores).
MaterialEntry tableMaterialEntry(const MaterialCounts& m, const MaterialParameters& p);
// The entry of any distribution computed on the spot by the simpler rule used
// when some side has more than two of a piece (only p's importance counts).
MaterialEntry computeMaterialEntry(const MaterialCounts& m, const MaterialParameters& p);

extern MaterialEntry* materialTable;

// The parameters in use from now on: the entries computed on the spot follow
// them at once, the table at its next build. Never while a search runs.
void setMaterialParameters(const MaterialParameters& p);
// The parameters in use (all 0 until set).
const MaterialParameters& materialParameters();

// Builds the table from the parameters in use; does nothing if it exists.
// Returns false when memory is short (the table then stays absent).
bool buildMaterialTable();
void freeMaterialTable();
// Frees and builds again: the path taken when MaterialImportance changes.
bool rebuildMaterialTable();
// The position's entry: one table read when no side has more than two of a
// piece, else computed on the spot. No allocation, no lock.
MaterialEntry materialProbe(const Position& pos);

// Base imbalance data (material_data.cpp). Values are 1/32 centipawn, White's
// view, relative to 3399 (3200 + the default balance factor) per pawn of
// balance, and antisymmetric under exchanging the colours.
//
// Configurations with at most one queen a side are numbered
// c = wQ + 2bQ + 4(wR + 3bR + 9wB + 27bB + 81wN + 243bN); the base table holds
// the value for White pawns wP and Black pawns bP at c + 2916 wP + 26244 bP.
constexpr int ImbalanceConfigs = 2916;
constexpr int ImbalanceValues = 236196;   // 2916 * 81
constexpr int ImbalanceScratch = 262144;  // entries of the build's scratch buffer
int imbalanceIndex(const MaterialCounts& m);  // -1 when a side has two queens
// Fills base[0 .. ImbalanceValues) from the built-in data (grids, records and
// the linear model with correction rows). False when the data could not be
// laid out in its fixed capacities (a fault of the model, never of memory).
bool fillBaseImbalance(std::int16_t* base);
// The imbalance model the built-in data encodes, for any distribution (also
// two queens a side, which the base table does not hold).
int imbalanceModel(const MaterialCounts& m);
// The same for every pawn count of the distribution's pieces, [wP][bP].
void imbalanceModelByPawns(const MaterialCounts& m, std::int16_t values[9][9]);

// How the built-in data is split among its three forms (for tests and tools).
struct ImbalanceDataShape {
    int grids;
    int records;
    int linear;
    int correctionRows;
};
ImbalanceDataShape imbalanceDataShape();
