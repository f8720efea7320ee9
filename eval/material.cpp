// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/material.h"

#include <cstdio>
#include <cstdlib>

#include "platform/console_out.h"

MaterialEntry* materialTable = nullptr;

namespace {

// The parameters in use: see setMaterialParameters.
MaterialParameters parameters;

// Weight of one piece in the table index (the low 24 bits of its material-key
// increment), [colour][Pawn..Queen].
constexpr int indexWeight[2][5] = {{6561, 729, 81, 9, 1}, {59049, 2187, 243, 27, 3}};
// Material balance units, pawns.
constexpr int balanceUnits[5] = {1, 3, 3, 5, 10};
// Entry scores are in 1/32 centipawn; the options and the on-the-spot
// adjustment in centipawns.
constexpr int ThirtySecondsPerCentipawn = 32;
constexpr int ThirtySecondsPerPawn = 100 * ThirtySecondsPerCentipawn;

// Scores are kept as 16-bit values; saturating at +-32767 keeps an extreme
// option setting from turning a large advantage into its opposite and keeps
// the table antisymmetric.
constexpr int ScoreLimit = 32767;
int saturate(int score) { return score > ScoreLimit ? ScoreLimit : score < -ScoreLimit ? -ScoreLimit : score; }

int minors(const MaterialCounts& m, int colour) { return m.count[colour][Knight] + m.count[colour][Bishop]; }
int majors(const MaterialCounts& m, int colour) { return m.count[colour][Rook] + 2 * m.count[colour][Queen]; }

bool isSmall(const MaterialCounts& m, int colour) {
    return isSmallMaterial(m.count[colour][Knight], m.count[colour][Bishop], m.count[colour][Rook],
                           m.count[colour][Queen]);
}

// Exactly one bishop and no knight, rook or queen (pawns do not matter).
bool loneBishop(const MaterialCounts& m, int colour) {
    return m.count[colour][Bishop] == 1 && m.count[colour][Knight] == 0 && m.count[colour][Rook] == 0 &&
           m.count[colour][Queen] == 0;
}

// Scale of the on-the-spot adjustment by phase, out of 256: 128 up to phase
// 23, rising to 260 at phase 63, 0 from phase 64 on.
constexpr int spotScaleLow[16] = {144, 158, 170, 180, 188, 196, 204, 212, 216, 220, 224, 228, 230, 232, 234, 236};
int spotScale(int phase) {
    if (phase < 24) return 128;
    if (phase < 40) return spotScaleLow[phase - 24];
    if (phase < 64) return 237 + (phase - 40);
    return 0;
}

// The on-the-spot adjustment in centipawns, before the phase scale.
int spotAdjustment(const MaterialCounts& m, int bal) {
    int dMin = minors(m, White) - minors(m, Black);
    int dMaj = majors(m, White) - majors(m, Black);
    int wQ = m.count[White][Queen];
    int bQ = m.count[Black][Queen];
    bool whitePawns = m.count[White][Pawn] > 0;
    bool blackPawns = m.count[Black][Pawn] > 0;
    if (dMin == 0) return dMaj != 0 ? 128 * dMaj : 64 * (wQ - bQ);
    if (dMaj == 0) {
        if (m.count[White][Rook] == 0 && wQ == 0) return 0;
        if (dMin > 0 && bal > 0 && whitePawns) return 128 * dMin;
        if (dMin < 0 && bal < 0 && blackPawns) return 128 * dMin;
        return 0;
    }
    if (dMaj == -1 && dMin == 1) return bal < 0 && blackPawns ? -32 : 0;
    if (dMaj == -1 && dMin >= 2) return 128;
    if (dMaj == 1 && dMin == -1) return bal > 0 && whitePawns ? 32 : 0;
    if (dMaj == 1 && dMin <= -2) return -128;
    if (dMaj == -2 && dMin >= 3 && wQ == 0) return 128;
    if (dMaj == 2 && dMin <= -3 && bQ == 0) return -128;
    return 0;
}

// What an entry takes from the pieces alone (pawns play no part in these).
struct PieceTerms {
    int optionTerm;  // 1/32 centipawn
    int phase;
    unsigned fixedFlags;  // small material and opposite bishops
    bool loneBishop[2];
};

PieceTerms pieceTermsOf(const MaterialCounts& m, const MaterialParameters& p) {
    PieceTerms t{materialOptionTerm(m, p), materialPhaseOf(m), 0, {loneBishop(m, White), loneBishop(m, Black)}};
    if (isSmall(m, White)) t.fixedFlags |= MaterialWhiteSmall;
    if (isSmall(m, Black)) t.fixedFlags |= MaterialBlackSmall;
    if (t.loneBishop[White] && t.loneBishop[Black]) t.fixedFlags |= MaterialOppositeBishops;
    return t;
}

// The table entry from the piece terms, the balance in pawns and the base
// imbalance value; the wrong-bishop flag goes to the side the material favours.
MaterialEntry finishEntry(const PieceTerms& t, int bal, int base, int balanceFactor) {
    int score = saturate(t.optionTerm + base + balanceFactor * bal);
    int material = bal * ThirtySecondsPerPawn + score;
    unsigned flags = t.fixedFlags;
    if ((material > 0 && t.loneBishop[White]) || (material < 0 && t.loneBishop[Black])) flags |= MaterialWrongBishop;
    return makeMaterialEntry(score, t.phase, flags);
}

}  // namespace

MaterialCounts materialCountsOf(const Position& pos) {
    MaterialCounts m{};
    for (int colour = 0; colour < 2; ++colour)
        for (int type = Pawn; type <= Queen; ++type) m.count[colour][type] = pos.pieceCount[colour][type];
    return m;
}

int materialBalance(const MaterialCounts& m) {
    int bal = 0;
    for (int type = Pawn; type <= Queen; ++type)
        bal += balanceUnits[type] * (m.count[White][type] - m.count[Black][type]);
    return bal;
}

int materialIndex(const MaterialCounts& m) {
    int index = 0;
    for (int colour = 0; colour < 2; ++colour)
        for (int type = Pawn; type <= Queen; ++type) index += indexWeight[colour][type] * m.count[colour][type];
    return index;
}

MaterialCounts materialCountsOfIndex(int index) {
    MaterialCounts m{};
    m.count[Black][Pawn] = index / 59049;
    index %= 59049;
    m.count[White][Pawn] = index / 6561;
    index %= 6561;
    // Pieces: base-3 digits, White then Black per type, from knights down.
    m.count[Black][Knight] = index / 2187 % 3;
    m.count[White][Knight] = index / 729 % 3;
    m.count[Black][Bishop] = index / 243 % 3;
    m.count[White][Bishop] = index / 81 % 3;
    m.count[Black][Rook] = index / 27 % 3;
    m.count[White][Rook] = index / 9 % 3;
    m.count[Black][Queen] = index / 3 % 3;
    m.count[White][Queen] = index % 3;
    return m;
}

int materialPhaseOf(const MaterialCounts& m) {
    return 3 * (minors(m, White) + minors(m, Black)) +
           5 * (m.count[White][Rook] + m.count[Black][Rook]) +
           10 * (m.count[White][Queen] + m.count[Black][Queen]);
}

int materialBalanceFactor(int importance) { return int(3.2 * (importance + 62.1875)); }

int materialOptionTerm(const MaterialCounts& m, const MaterialParameters& p) {
    int dMin = minors(m, White) - minors(m, Black);
    int dMaj = majors(m, White) - majors(m, Black);
    int wQ = m.count[White][Queen];
    int bQ = m.count[Black][Queen];
    if (dMin == 0) {
        if (dMaj != 0) return p.rookVsPawns * dMaj * ThirtySecondsPerCentipawn;
        if (wQ != bQ) return p.twoRooksVsQueen * (wQ - bQ) * ThirtySecondsPerCentipawn;
        return 0;
    }
    if (dMaj == 0) return p.minorVsPawns * dMin * ThirtySecondsPerCentipawn;
    if (dMaj == -1 && dMin == 1) return -p.rookVsMinor * ThirtySecondsPerCentipawn;
    if (dMaj == -1 && dMin >= 2) return p.twoMinorsVsRook * ThirtySecondsPerCentipawn;
    if (dMaj == 1 && dMin == -1) return p.rookVsMinor * ThirtySecondsPerCentipawn;
    if (dMaj == 1 && dMin <= -2) return -p.twoMinorsVsRook * ThirtySecondsPerCentipawn;
    if (dMaj == -2 && dMin >= 3 && wQ == 0) return p.threeMinorsVsQueen * ThirtySecondsPerCentipawn;
    if (dMaj == 2 && dMin <= -3 && bQ == 0) return -p.threeMinorsVsQueen * ThirtySecondsPerCentipawn;
    return 0;
}

MaterialEntry tableMaterialEntry(const MaterialCounts& m, const MaterialParameters& p) {
    return finishEntry(pieceTermsOf(m, p), materialBalance(m), imbalanceModel(m), materialBalanceFactor(p.importance));
}

MaterialEntry computeMaterialEntry(const MaterialCounts& m, const MaterialParameters& p) {
    int bal = materialBalance(m);
    int phase = materialPhaseOf(m);
    int adjusted = spotScale(phase) * spotAdjustment(m, bal) / 256;
    int score =
        saturate(adjusted * ThirtySecondsPerCentipawn + materialBalanceFactor(p.importance) * bal);
    unsigned flags = isSmall(m, Black) ? MaterialBlackSmall : isSmall(m, White) ? MaterialWhiteSmall : 0;
    return makeMaterialEntry(score, phase, flags);
}

void setMaterialParameters(const MaterialParameters& p) { parameters = p; }

const MaterialParameters& materialParameters() { return parameters; }

bool buildMaterialTable() {
    if (materialTable) return true;
    const MaterialParameters& p = parameters;
    auto* table = static_cast<MaterialEntry*>(std::calloc(MaterialTableEntries, sizeof(MaterialEntry)));
    auto* base = static_cast<std::int16_t*>(std::calloc(ImbalanceScratch, sizeof(std::int16_t)));
    if (!table || !base || !fillBaseImbalance(base)) {
        std::free(table);
        std::free(base);
        return false;
    }
    int balanceFactor = materialBalanceFactor(p.importance);
    MaterialCounts m{};
    auto& wc = m.count[White];
    auto& bc = m.count[Black];
    std::int16_t twoQueens[9][9];
    // Every piece configuration (knights, bishops, rooks, queens 0..2 a side,
    // White before Black), and within it every pair of pawn counts: the terms
    // of the pieces are formed once per configuration.
    for (wc[Knight] = 0; wc[Knight] <= 2; ++wc[Knight])
    for (bc[Knight] = 0; bc[Knight] <= 2; ++bc[Knight])
    for (wc[Bishop] = 0; wc[Bishop] <= 2; ++wc[Bishop])
    for (bc[Bishop] = 0; bc[Bishop] <= 2; ++bc[Bishop])
    for (wc[Rook] = 0; wc[Rook] <= 2; ++wc[Rook])
    for (bc[Rook] = 0; bc[Rook] <= 2; ++bc[Rook])
    for (wc[Queen] = 0; wc[Queen] <= 2; ++wc[Queen])
    for (bc[Queen] = 0; bc[Queen] <= 2; ++bc[Queen]) {
        PieceTerms terms = pieceTermsOf(m, p);
        int pieceBalance = materialBalance(m);
        std::int32_t pieceKey = 0;
        for (int colour = 0; colour < 2; ++colour)
            for (int type = Knight; type <= Queen; ++type)
                pieceKey += m.count[colour][type] * materialKeyValue[colour][type];
        int config = imbalanceIndex(m);  // pawns are 0 here: the configuration number
        if (config < 0) imbalanceModelByPawns(m, twoQueens);
        for (int wP = 0; wP <= 8; ++wP) {
            for (int bP = 0; bP <= 8; ++bP) {
                std::int32_t key = pieceKey + wP * materialKeyValue[White][Pawn] + bP * materialKeyValue[Black][Pawn];
                int index = key & 0xFFFFFF;
                if (table[index]) {
                    out("ERROR: matInfo array collision\n");
                    outFlush();
                }
                int value = config >= 0 ? base[config + ImbalanceConfigs * wP + 9 * ImbalanceConfigs * bP]
                                        : twoQueens[wP][bP];
                table[index] = finishEntry(terms, pieceBalance + wP - bP, value, balanceFactor);
            }
        }
    }
    std::free(base);
    materialTable = table;
    return true;
}

void freeMaterialTable() {
    std::free(materialTable);
    materialTable = nullptr;
}

bool rebuildMaterialTable() {
    freeMaterialTable();
    return buildMaterialTable();
}

MaterialEntry materialProbe(const Position& pos) {
    const auto& c = pos.pieceCount;
    if (materialTable && c[White][Knight] <= 2 && c[White][Bishop] <= 2 && c[White][Rook] <= 2 &&
        c[White][Queen] <= 2 && c[Black][Knight] <= 2 && c[Black][Bishop] <= 2 && c[Black][Rook] <= 2 &&
        c[Black][Queen] <= 2)
        return materialTable[pos.materialKey & 0xFFFFFF];
    return computeMaterialEntry(materialCountsOf(pos), parameters);
}
