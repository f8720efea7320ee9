// SPDX-License-Identifier: GPL-3.0-or-later
// The base imbalance data behind the material table, and the three rules that
// turn it into the base table (1/32 centipawn, White's view).
//
// The imbalance model. The material score of a distribution is
// 3399 * bal + base (3399 = 3200 + the default balance factor 199), so the
// base value is M - 3399 * bal, where M is what the model thinks the material
// is worth. M is White's side value minus Black's, each side valued alike:
//   * pieces with no own pawn: knight 9910, bishop 10453, rook 17573,
//     queen 32962 (1/32 cp); with phase f = min(64, 3 * minors + 5 * rooks
//     + 10 * queens of both sides), each minor gains 512 * f / 64 and each rook
//     loses 512 * f / 64: minors are better, rooks worse, with many pieces;
//   * the bishop pair: 1721 - 898 * f / 64 (54 cp in the endgame, 26 cp with
//     all pieces);
//   * redundancy of major pieces: a second rook -384, each rook beside a queen
//     -256, a second queen -2400;
//   * pawns, linear in the side's own pawn count P, in 1/128 cp per pawn:
//     12608 - 2137 * f / 64 (98.5 cp without pieces, 81.8 cp with all), plus
//     264 per own knight (knights gain with pawns), -96 per bishop, -160 per
//     rook (rooks lose with pawns) and -107 per queen.
// Divisions truncate toward zero. So minor pieces are worth about three
// endgame pawns but clearly more than three middle-game pawns, the exchange
// about two pawns, two minors a rook and a pawn, three minors a queen.
// For fixed pieces this is linear in the pawn counts: base b, slope a per
// Black pawn and d per White pawn (1/128 cp, so the slope terms are
// trunc(bP * a / 4) and trunc(wP * d / 4)). Two endgame rules bend it:
//   A. A side without pawns that is ahead (M favours it) cannot win when its
//      pieces cannot mate a bare king (nothing, one minor, two knights): M
//      becomes 0; it rarely wins when its pieces are worth at most a minor
//      more than the opponent's and at most 13 pawns in all: M becomes M / 8.
//   B. A side with exactly one pawn, minor pieces only (opponent without
//      majors) and no piece advantage that is ahead keeps M / 2: the pawn
//      alone rarely decides.
// Finally the anchor values below pin a few configurations exactly.
//
// The data holds this model in three forms; each configuration takes the
// first that reproduces the model exactly:
//   1. linear: a triple (b, a, d), per configuration in the order
//      p = bQ + 2bR + 6bB + 18bN + 54(wQ + 2wR + 6wB + 18wN), and nine row
//      numbers into a shared table of correction rows of nine values -4..4
//      (indexed by the Black pawn count) that absorb rounding:
//      value = b + trunc(bP * a / 4) + trunc(wP * d / 4) + correction[row(wP)][bP];
//   2. record (rule A bends the edges): the value with no pawns, the values
//      with no White pawn and with no Black pawn, and for wP, bP >= 1
//      value = b + trunc((bP - 1) * a / 4) + trunc((wP - 1) * d / 4)
//              + correction[row(wP)][bP];
//   3. grid (the values with pawns on both sides are not linear either, as
//      rule B makes them): all 81 values.
// The data is derived from the model once, at the first build (start-up,
// single-threaded), and is the same on every run.
#include <algorithm>
#include <cstdint>

#include "eval/material.h"

namespace {

// What one pawn of balance brings with the default options (3200 + the
// balance factor 199), 1/32 centipawn.
constexpr int UnitValue = 3399;
constexpr int UnitValue4 = 4 * UnitValue;  // the same in 1/128 centipawn

// Piece values with no own pawn, 1/32 centipawn.
constexpr int KnightValue = 9910;
constexpr int BishopValue = 10453;
constexpr int RookValue = 17573;
constexpr int QueenValue = 32962;
// At phase 64 (all pieces) each minor gains, each rook loses (1/32 cp).
constexpr int MinorPhaseBonus = 512;
constexpr int RookPhaseMalus = 512;
// Bishop pair at phase 0 and phase 64 (1/32 cp).
constexpr int PairPhase0 = 1721;
constexpr int PairPhase64 = 823;
// Redundancy of major pieces (1/32 cp).
constexpr int SecondRook = 384;
constexpr int RookBesideQueen = 256;
constexpr int SecondQueen = 2400;
// Pawn value and the change of piece values per own pawn, 1/128 cp.
constexpr int PawnPhase0 = 12608;
constexpr int PawnPhase64 = 10471;
constexpr int KnightPerPawn = 264;
constexpr int BishopPerPawn = -96;
constexpr int RookPerPawn = -160;
constexpr int QueenPerPawn = -107;
constexpr int MaxModelPhase = 64;

// Rule A: most piece advantage (pawns) and most own pieces (pawns) of a
// pawnless side that is still treated as hard to win with.
constexpr int PawnlessDrawishAdvantage = 3;
constexpr int PawnlessDrawishPieces = 13;
constexpr int PawnlessDrawishDivisor = 8;
constexpr int LonePawnDivisor = 2;

struct Side {
    int knights, bishops, rooks, queens;
};

struct Config {
    Side side[2];  // White, Black
};

constexpr bool operator==(const Side& x, const Side& y) {
    return x.knights == y.knights && x.bishops == y.bishops && x.rooks == y.rooks && x.queens == y.queens;
}

int units(const Side& s) { return 3 * (s.knights + s.bishops) + 5 * s.rooks + 10 * s.queens; }
bool hasMajors(const Side& s) { return s.rooks + s.queens > 0; }
bool hasMinors(const Side& s) { return s.knights + s.bishops > 0; }
// Nothing, one minor or two knights: no mate against a bare king.
bool cannotMate(const Side& s) {
    if (hasMajors(s)) return false;
    return s.knights + s.bishops <= 1 || (s.bishops == 0 && s.knights == 2);
}

int modelPhase(const Config& c) {
    int f = units(c.side[0]) + units(c.side[1]);
    return f < MaxModelPhase ? f : MaxModelPhase;
}

// A side's pieces with no own pawn, 1/32 centipawn.
int piecesValue(const Side& s, int f) {
    int v = s.knights * KnightValue + s.bishops * BishopValue + s.rooks * RookValue + s.queens * QueenValue;
    v += (s.knights + s.bishops) * (MinorPhaseBonus * f / 64);
    v -= s.rooks * (RookPhaseMalus * f / 64);
    if (s.bishops >= 2) v += PairPhase0 - (PairPhase0 - PairPhase64) * f / 64;
    if (s.rooks >= 2) v -= SecondRook;
    if (s.queens >= 1) v -= RookBesideQueen * s.rooks;
    if (s.queens >= 2) v -= SecondQueen;
    return v;
}

// Value of one own pawn for this side, 1/128 centipawn.
int pawnSlope(const Side& s, int f) {
    return PawnPhase0 - (PawnPhase0 - PawnPhase64) * f / 64 + s.knights * KnightPerPawn +
           s.bishops * BishopPerPawn + s.rooks * RookPerPawn + s.queens * QueenPerPawn;
}

struct Linear {
    std::int32_t base, a, d;
};

Linear modelLinear(const Config& c) {
    int f = modelPhase(c);
    const Side& w = c.side[0];
    const Side& b = c.side[1];
    return {piecesValue(w, f) - piecesValue(b, f) - UnitValue * (units(w) - units(b)),
            UnitValue4 - pawnSlope(b, f), pawnSlope(w, f) - UnitValue4};
}

int linearValue(const Linear& l, int wP, int bP) { return l.base + bP * l.a / 4 + wP * l.d / 4; }

// The model with the endgame rules, before the anchors.
int ruleValue(const Config& c, const Linear& l, int wP, int bP) {
    const Side& w = c.side[0];
    const Side& b = c.side[1];
    int advantage = units(w) - units(b);
    int bal = advantage + wP - bP;
    int m = linearValue(l, wP, bP) + UnitValue * bal;
    // The rules told for the side that is ahead; mirrored for Black.
    auto bend = [&](const Side& own, const Side& other, int ownPawns, int ownAdvantage, int value) {
        if (ownPawns == 0) {
            if (cannotMate(own)) return 0;
            if (ownAdvantage <= PawnlessDrawishAdvantage && units(own) <= PawnlessDrawishPieces)
                return value / PawnlessDrawishDivisor;
        } else if (ownPawns == 1 && hasMinors(own) && !hasMajors(own) && !hasMajors(other) &&
                   ownAdvantage <= 0) {
            return value / LonePawnDivisor;
        }
        return value;
    };
    if (m > 0) m = bend(w, b, wP, advantage, m);
    else if (m < 0) m = -bend(b, w, bP, -advantage, -m);
    return m - UnitValue * bal;
}

// Configurations whose values are pinned, by equal pawn counts 0..8 a side.
struct Anchor {
    Config config;
    std::int16_t value[9];
};
constexpr Anchor anchors[] = {
    // Queen, two rooks and a bishop pair against queen, two rooks, bishop and knight.
    {{{{0, 2, 2, 1}, {1, 1, 2, 1}}}, {1535, 1445, 1355, 1265, 1175, 1085, 995, 905, 815}},
    // Two bishops against two knights.
    {{{{0, 2, 0, 0}, {2, 0, 0, 0}}}, {329, 1229, 2279, 2099, 1919, 1739, 1559, 1379, 1199}},
    // Rook against bishop, rook against knight, queen against rook.
    {{{{0, 0, 1, 0}, {0, 1, 0, 0}}}, {-5925, 178, 162, 146, 130, 114, 98, 82, 67}},
    {{{{0, 0, 1, 0}, {1, 0, 0, 0}}}, {-5857, 631, 524, 419, 313, 206, 101, -5, -111}},
    {{{{0, 0, 0, 1}, {0, 0, 1, 0}}}, {-1486, -1473, -1459, -1446, -1433, -1419, -1407, -1393, -1380}},
};

// The anchor of a configuration (sign -1 when it is the colour-swapped one).
const Anchor* findAnchor(const Config& c, int& sign) {
    for (const Anchor& anchor : anchors) {
        if (anchor.config.side[0] == c.side[0] && anchor.config.side[1] == c.side[1]) {
            sign = 1;
            return &anchor;
        }
        if (anchor.config.side[0] == c.side[1] && anchor.config.side[1] == c.side[0]) {
            sign = -1;
            return &anchor;
        }
    }
    return nullptr;
}

// The value the base table must hold: the anchors, else the model with its rules.
int configTarget(const Config& c, const Linear& l, int wP, int bP) {
    int sign = 0;
    const Anchor* anchor = wP == bP ? findAnchor(c, sign) : nullptr;
    return anchor ? sign * anchor->value[wP] : ruleValue(c, l, wP, bP);
}

// The same for every pair of pawn counts, [wP][bP].
void configTargets(const Config& c, int target[9][9]) {
    Linear l = modelLinear(c);
    for (int wP = 0; wP < 9; ++wP)
        for (int bP = 0; bP < 9; ++bP) target[wP][bP] = configTarget(c, l, wP, bP);
}

Config configOf(const MaterialCounts& m) {
    Config c;
    for (int colour = 0; colour < 2; ++colour)
        c.side[colour] = {m.count[colour][Knight], m.count[colour][Bishop], m.count[colour][Rook],
                          m.count[colour][Queen]};
    return c;
}

int configNumber(const Config& c) {
    const Side& w = c.side[0];
    const Side& b = c.side[1];
    return w.queens + 2 * b.queens +
           4 * (w.rooks + 3 * b.rooks + 9 * w.bishops + 27 * b.bishops + 81 * w.knights + 243 * b.knights);
}

int configOrder(const Config& c) {
    const Side& w = c.side[0];
    const Side& b = c.side[1];
    return b.queens + 2 * b.rooks + 6 * b.bishops + 18 * b.knights +
           54 * (w.queens + 2 * w.rooks + 6 * w.bishops + 18 * w.knights);
}

Config configFromNumber(int n) {
    Config c;
    c.side[0].queens = n & 1;
    c.side[1].queens = (n >> 1) & 1;
    n >>= 2;
    c.side[0].rooks = n % 3;
    c.side[1].rooks = n / 3 % 3;
    c.side[0].bishops = n / 9 % 3;
    c.side[1].bishops = n / 27 % 3;
    c.side[0].knights = n / 81 % 3;
    c.side[1].knights = n / 243 % 3;
    return c;
}

// ---- The encoded data -------------------------------------------------------

constexpr int CorrectionLimit = 4;
constexpr int MaxGrids = 128;
constexpr int MaxRecords = 1024;
constexpr int RowSlots = ImbalanceConfigs * 9;

struct Grid {
    std::int16_t config;
    std::int16_t value[9][9];  // [White pawns][Black pawns]
};

struct Record {
    std::int16_t config;
    std::int16_t noPawns;
    std::int16_t whitePawnless[8];  // White pawns 0, Black pawns 1..8
    std::int16_t blackPawnless[8];  // Black pawns 0, White pawns 1..8
    std::int32_t base, a, d;
};

struct ImbalanceData {
    bool built;
    bool valid;
    int gridCount;
    int recordCount;
    int linearCount;
    int rowCount;
    Linear linear[ImbalanceConfigs];                  // order p
    std::uint16_t rowNumber[ImbalanceConfigs][9];     // order p, by White pawns
    std::int32_t correction[RowSlots];                // rows packed base 9: digit bP = value + 4
    Grid grids[MaxGrids];
    Record records[MaxRecords];
    std::int32_t residualCode[ImbalanceConfigs][9];   // order c; build-time scratch
};
ImbalanceData data;

int packRow(const int row[9]) {
    int code = 0;
    for (int bP = 8; bP >= 0; --bP) code = code * 9 + row[bP] + CorrectionLimit;
    return code;
}

int correctionAt(int row, int bP) {
    int code = data.correction[row];
    for (int i = 0; i < bP; ++i) code /= 9;
    return code % 9 - CorrectionLimit;
}

bool fitsCorrection(const int residual[9][9]) {
    for (int wP = 0; wP < 9; ++wP)
        for (int bP = 0; bP < 9; ++bP)
            if (residual[wP][bP] < -CorrectionLimit || residual[wP][bP] > CorrectionLimit) return false;
    return true;
}

// Chooses the form of every configuration and fills the data; the correction
// rows are shared: every distinct row is stored once.
void encodeImbalanceData() {
    data.valid = true;
    for (int n = 0; n < ImbalanceConfigs; ++n) {
        Config c = configFromNumber(n);
        int target[9][9];
        configTargets(c, target);

        Linear l = modelLinear(c);
        int p = configOrder(c);
        data.linear[p] = l;
        int residual[9][9];
        for (int wP = 0; wP < 9; ++wP)
            for (int bP = 0; bP < 9; ++bP) residual[wP][bP] = target[wP][bP] - linearValue(l, wP, bP);

        if (fitsCorrection(residual)) {
            ++data.linearCount;
        } else {
            Linear r{l.base + l.a / 4 + l.d / 4, l.a, l.d};
            for (int wP = 0; wP < 9; ++wP)
                for (int bP = 0; bP < 9; ++bP)
                    residual[wP][bP] = (wP == 0 || bP == 0)
                                           ? 0
                                           : target[wP][bP] - (r.base + (bP - 1) * r.a / 4 + (wP - 1) * r.d / 4);
            if (fitsCorrection(residual)) {
                if (data.recordCount == MaxRecords) {
                    data.valid = false;
                    return;
                }
                Record& rec = data.records[data.recordCount++];
                rec.config = std::int16_t(n);
                rec.noPawns = std::int16_t(target[0][0]);
                for (int k = 1; k < 9; ++k) {
                    rec.whitePawnless[k - 1] = std::int16_t(target[0][k]);
                    rec.blackPawnless[k - 1] = std::int16_t(target[k][0]);
                }
                rec.base = r.base;
                rec.a = r.a;
                rec.d = r.d;
            } else {
                if (data.gridCount == MaxGrids) {
                    data.valid = false;
                    return;
                }
                Grid& grid = data.grids[data.gridCount++];
                grid.config = std::int16_t(n);
                for (int wP = 0; wP < 9; ++wP)
                    for (int bP = 0; bP < 9; ++bP) {
                        grid.value[wP][bP] = std::int16_t(target[wP][bP]);
                        residual[wP][bP] = 0;
                    }
            }
        }
        for (int wP = 0; wP < 9; ++wP) data.residualCode[n][wP] = packRow(residual[wP]);
    }

    // Shared correction rows: the distinct residual rows, sorted.
    std::int32_t* rows = data.correction;
    std::copy(&data.residualCode[0][0], &data.residualCode[0][0] + RowSlots, rows);
    std::sort(rows, rows + RowSlots);
    data.rowCount = int(std::unique(rows, rows + RowSlots) - rows);
    for (int n = 0; n < ImbalanceConfigs; ++n) {
        int p = configOrder(configFromNumber(n));
        for (int wP = 0; wP < 9; ++wP)
            data.rowNumber[p][wP] = std::uint16_t(
                std::lower_bound(rows, rows + data.rowCount, data.residualCode[n][wP]) - rows);
    }
}

const ImbalanceData& imbalanceData() {
    if (!data.built) {
        encodeImbalanceData();
        data.built = true;
    }
    return data;
}

void store(std::int16_t* base, int config, int wP, int bP, int value) {
    base[config + ImbalanceConfigs * wP + 9 * ImbalanceConfigs * bP] = std::int16_t(value);
}

}  // namespace

int imbalanceIndex(const MaterialCounts& m) {
    if (m.count[White][Queen] > 1 || m.count[Black][Queen] > 1) return -1;
    return configNumber(configOf(m)) + ImbalanceConfigs * m.count[White][Pawn] +
           9 * ImbalanceConfigs * m.count[Black][Pawn];
}

int imbalanceModel(const MaterialCounts& m) {
    Config c = configOf(m);
    return configTarget(c, modelLinear(c), m.count[White][Pawn], m.count[Black][Pawn]);
}

void imbalanceModelByPawns(const MaterialCounts& m, std::int16_t values[9][9]) {
    int target[9][9];
    configTargets(configOf(m), target);
    for (int wP = 0; wP < 9; ++wP)
        for (int bP = 0; bP < 9; ++bP) values[wP][bP] = std::int16_t(target[wP][bP]);
}

// Applies the three rules: linear model first for every configuration, then
// the records and the grids over their configurations.
bool fillBaseImbalance(std::int16_t* base) {
    const ImbalanceData& d = imbalanceData();
    if (!d.valid) return false;
    for (int n = 0; n < ImbalanceConfigs; ++n) {
        int p = configOrder(configFromNumber(n));
        const Linear& l = d.linear[p];
        for (int wP = 0; wP < 9; ++wP) {
            int row = d.rowNumber[p][wP];
            for (int bP = 0; bP < 9; ++bP)
                store(base, n, wP, bP, linearValue(l, wP, bP) + correctionAt(row, bP));
        }
    }
    for (int i = 0; i < d.recordCount; ++i) {
        const Record& rec = d.records[i];
        int p = configOrder(configFromNumber(rec.config));
        store(base, rec.config, 0, 0, rec.noPawns);
        for (int k = 1; k < 9; ++k) {
            store(base, rec.config, 0, k, rec.whitePawnless[k - 1]);
            store(base, rec.config, k, 0, rec.blackPawnless[k - 1]);
        }
        for (int wP = 1; wP < 9; ++wP) {
            int row = d.rowNumber[p][wP];
            for (int bP = 1; bP < 9; ++bP)
                store(base, rec.config, wP, bP,
                      rec.base + (bP - 1) * rec.a / 4 + (wP - 1) * rec.d / 4 + correctionAt(row, bP));
        }
    }
    for (int i = 0; i < d.gridCount; ++i) {
        const Grid& grid = d.grids[i];
        for (int wP = 0; wP < 9; ++wP)
            for (int bP = 0; bP < 9; ++bP) store(base, grid.config, wP, bP, grid.value[wP][bP]);
    }
    return true;
}

ImbalanceDataShape imbalanceDataShape() {
    const ImbalanceData& d = imbalanceData();
    return {d.gridCount, d.recordCount, d.linearCount, d.rowCount};
}
