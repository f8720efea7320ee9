// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/pieces.h"

#include <bit>
#include <cstdlib>

#include "board/attacks.h"
#include "eval/material.h"

namespace {

constexpr U64 FileA = 0x0101010101010101ULL;
constexpr U64 FileH = 0x8080808080808080ULL;

// Squares from which a pawn of each colour attacks a square of the zone
// around a king on k (the squares a king on k attacks): a White pawn on p
// hits p + 7 off the a-file and p + 9 off the h-file, a Black one p - 9 and
// p - 7 likewise.
struct ZonePawnSources {
    U64 of[2][64];
};
constexpr ZonePawnSources buildZonePawnSources() {
    ZonePawnSources t{};
    for (int k = 0; k < 64; ++k) {
        U64 zone = 0;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = fileOf(k) + df, r = rankOf(k) + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8) zone |= U64(1) << makeSquare(f, r);
            }
        t.of[White][k] = ((zone >> 9) & ~FileH) | ((zone >> 7) & ~FileA);
        t.of[Black][k] = ((zone << 9) & ~FileA) | ((zone << 7) & ~FileH);
    }
    return t;
}
constexpr ZonePawnSources zonePawnSources = buildZonePawnSources();

// Squares in a colour's own frame: White's as they are, Black's with the
// ranks flipped, so that one body of code serves both colours exactly.
template <int Us>
constexpr Square flip(Square s) {
    return Us == White ? s : s ^ 56;
}
template <int Us>
U64 relativeBoard(U64 b) {
    return Us == White ? b : __builtin_bswap64(b);
}
constexpr U64 rankMask(int rank) { return 0xFFULL << (8 * rank); }

// King-line codes: target zone square << 8 | direction * 16 + king distance.
constexpr int codeDirection(int code) { return (code >> 4) & 15; }
constexpr int codeDistance(int code) { return code & 15; }
constexpr int codeTarget(int code) { return code >> 8; }

// The king-line codes of a square s toward the zone of the king on k: the
// first direction, in the order north, south, east, west (file-and-rank code)
// or north-west, south-east, north-east, south-west (diagonal code), whose ray
// meets the zone. Both colours read the same table of real squares, so where
// two lines meet the zone (a rook beside the king on its rank) the northern
// one is kept for either colour. File-and-rank code: -1 when no file or rank
// line meets the zone. A mask test gives -1 for both kinds without reading
// the table when no line of the kind through s meets the zone.
int fileRankCode(Square k, Square s) {
    if ((rookReach[s] & kingAttacks[k]) == 0) return -1;
    const int code = kingZoneAim[k][0][s];
    return code >= 0 && codeDirection(code) < 4 ? code : -1;
}
int diagonalCode(Square k, Square s) {
    return bishopReach[s] & kingAttacks[k] ? kingZoneAim[k][1][s] : -1;
}

// A slider on s reaches the zone along the code when the nearest piece in the
// code's direction stands on the target square or beyond it.
bool reaches(const Position& pos, Square s, int code) {
    const int d = codeDirection(code), target = codeTarget(code);
    const int n = pos.neighbour[s][d];
    return (d & 1) ? (n & 63) <= target : n >= target;
}

// Empty squares along one line through s up to the nearest piece on each
// side, plus one for each of those pieces that is an enemy. Lines: 0 the
// north-west/south-east diagonal, 1 the file, 2 the north-east/south-west
// diagonal, 3 the rank.
inline int lineMobility(const Position& pos, Square s, int line, U64 enemy) {
    static constexpr int upward[4] = {NorthWest, North, NorthEast, East};
    const int a = pos.neighbour[s][upward[line]];
    const int b = pos.neighbour[s][upward[line] ^ 1];
    int count = lineSpan[a][b][line];
    if ((line & 1) == 0 && a == NoSquare && b == NoSquare) count = diagonalLength[s][line >> 1];
    return count + ((bitOf[a] & enemy) != 0) + ((bitOf[b] & enemy) != 0);
}

struct SideScore {
    std::int32_t mg = 0;
    std::int32_t eg = 0;
};

// Bishops stuck on a7/b8/a6 (h7/g8/h6) behind an enemy pawn on b6/c7/b5
// (g6/f7/g5), own frame: the pawn stands one step south-east (south-west) of
// the bishop.
bool bishopTrapped(U64 ownBishops, U64 enemyPawns) {
    constexpr U64 queenSideTraps = 0x0201010000000000ULL;  // a6, a7, b8
    constexpr U64 kingSideTraps = 0x4080800000000000ULL;   // h6, h7, g8
    return (ownBishops & queenSideTraps & (enemyPawns << 7)) | (ownBishops & kingSideTraps & (enemyPawns << 9));
}

template <int Us>
void piecesOfSide(const Position& pos, EvalFrame& frame) {
    constexpr int Them = Us ^ 1;
    constexpr std::uint8_t OwnSmall = Us == White ? MaterialWhiteSmall : MaterialBlackSmall;
    const Square enemyKing = pos.kingSquare[Them];
    const U64 zone = kingAttacks[enemyKing];
    const U64 enemy = pos.colourOcc[Them];
    const U64 enemyPawns = pos.pieces[Them][Pawn];
    const bool enemyKingOrPawnsBehind =
        relativeRank(Us, rankOf(enemyKing)) == 7 || (enemyPawns & rankMask(Us == White ? 6 : 1)) != 0;
    SideScore score;
    int attackers = 0, weight = 0;

    if (pos.pieces[Us][Pawn] & zonePawnSources.of[Us][enemyKing]) attackers = 1;

    for (U64 b = relativeBoard<Us>(pos.pieces[Us][Knight]); b; b = clearLowest(b)) {
        const Square rel = lowestSquare(b), s = flip<Us>(rel);
        if (knightAttacks[s] & zone) {
            ++attackers;
            weight += KnightAttackWeight;
        }
        const int mob = popCount(knightAttacks[s] & ~pos.colourOcc[Us]);
        score.mg += knightSquareMg[rel] + KnightMobilityMg * mob;
        score.eg += knightSquareEg[rel] + KnightMobilityEg * mob;
    }

    const U64 relBishops = relativeBoard<Us>(pos.pieces[Us][Bishop]);
    for (U64 b = relBishops; b; b = clearLowest(b)) {
        const Square rel = lowestSquare(b), s = flip<Us>(rel);
        const int code = diagonalCode(enemyKing, s);
        if (code > 0 && reaches(pos, s, code)) {
            ++attackers;
            weight += BishopAttackWeight;
        }
        const int mob = lineMobility(pos, s, 0, enemy) + lineMobility(pos, s, 2, enemy);
        score.mg += bishopSquareMg[rel] + BishopMobilityMg * mob;
        score.eg += bishopSquareEg[rel] + BishopMobilityEg * mob;
        // c1 behind a pawn on d2 that cannot move, f1 behind e2 likewise.
        const PieceCode ownPawn = makeCode(Us, Pawn);
        if ((rel == 2 && pos.board[flip<Us>(11)] == ownPawn && pos.board[flip<Us>(19)] != Empty) ||
            (rel == 5 && pos.board[flip<Us>(12)] == ownPawn && pos.board[flip<Us>(20)] != Empty))
            score.mg -= BlockedBishopMg;
    }
    if (relBishops && bishopTrapped(relBishops, relativeBoard<Us>(enemyPawns))) {
        score.mg -= TrappedBishop;
        score.eg -= TrappedBishop;
    }

    const U64 relRooks = relativeBoard<Us>(pos.pieces[Us][Rook]);
    const Square relOwnKing = flip<Us>(pos.kingSquare[Us]);
    for (U64 b = relRooks; b; b = clearLowest(b)) {
        const Square rel = lowestSquare(b), s = flip<Us>(rel);
        const int code = fileRankCode(enemyKing, s);
        if (code > 0 && (codeDistance(code) == 1 || reaches(pos, s, code))) {
            ++attackers;
            weight += RookAttackWeight;
        }
        const int mob = lineMobility(pos, s, 1, enemy) + lineMobility(pos, s, 3, enemy);
        score.mg += rookSquareMg[rel] + RookMobilityMg * mob;
        score.eg += RookMobilityEg * mob;

        const int f = fileOf(s), rank = rankOf(s);
        const unsigned atOrAhead = Us == White ? 0xFFu << rank : (2u << rank) - 1;
        if ((pos.pawnFiles[Us][f + 1] & atOrAhead) == 0) {
            score.mg += RookHalfOpenMg;
            score.eg += RookHalfOpenEg;
            if ((pos.pawnFiles[Them][f + 1] & atOrAhead) == 0) {
                score.mg += RookOpenMg;
                score.eg += RookOpenEg;
            }
            if (!(frame.materialFlags & OwnSmall) && code > 0 &&
                codeDirection(code) == (Us == White ? North : South)) {
                score.mg += RookTowardKingMg;
                if (f == fileOf(enemyKing)) score.mg += RookOnKingFileMg;
            }
            if (relativeRank(Us, rankOf(s)) == 6 && enemyKingOrPawnsBehind) {
                score.mg += RookSeventhMg;
                score.eg += RookSeventhEg;
            }
        }
    }

    // Rooks shut in by their own uncastled king: on a1/b1/a2 with the king
    // on b1/c1, on g1/h1/h2 with the king on f1/g1 (own frame). A rook alone
    // in the corner costs the full penalty, each of several the smaller one.
    constexpr U64 longCorner = 0x103ULL, shortCorner = 0x80C0ULL;
    const U64 shutIn = relRooks & (relOwnKing == 1 || relOwnKing == 2   ? longCorner
                                   : relOwnKing == 5 || relOwnKing == 6 ? shortCorner
                                                                        : 0);
    if (shutIn) score.mg -= clearLowest(shutIn) == 0 ? ShutInRookMg : popCount(shutIn) * ShutInRookPairMg;

    // Queens are visited highest square first for both colours; the last one
    // visited (the lowest square) is the one the king safety of both sides
    // looks at.
    for (U64 b = pos.pieces[Us][Queen]; b; ) {
        const Square s = highestSquare(b), rel = flip<Us>(s);
        b ^= bitOf[s];
        frame.queenLine[Us] = std::uint16_t(s);
        bool attacker = false;
        const int code = fileRankCode(enemyKing, s);
        if (code >= 1) {
            if (codeDistance(code) == 1) {
                attacker = true;
            } else if (reaches(pos, s, code)) {
                attacker = true;
                frame.queenLine[Us] = std::uint16_t(s | (code & 0xFF) << 8);
            } else {
                const int diagonal = diagonalCode(enemyKing, s);
                attacker = diagonal >= 0 && codeTarget(diagonal) != codeTarget(code) && reaches(pos, s, diagonal);
            }
        }
        if (attacker) {
            ++attackers;
            weight += QueenAttackWeight;
        }
        const int mob = lineMobility(pos, s, 0, enemy) + lineMobility(pos, s, 1, enemy) +
                        lineMobility(pos, s, 2, enemy) + lineMobility(pos, s, 3, enemy);
        score.mg += queenSquareMg[rel] + QueenMobilityMg * mob;
        score.eg += queenSquareEg[rel] + QueenMobilityEg * mob;
        if (relativeRank(Us, rankOf(s)) == 6 && enemyKingOrPawnsBehind) score.eg += QueenSeventhEg;
    }

    frame.attackers[Us] = attackers;
    frame.attackWeight[Us] = weight;
    if (Us == White) {
        frame.mg += score.mg;
        frame.eg += score.eg;
    } else {
        frame.mg -= score.mg;
        frame.eg -= score.eg;
    }
}

// Shelter of one file for colour c: by the nearest own pawn on relative
// ranks 1..4 (rank index, own back rank 0).
int fileShelter(const Position& pos, int c, int file) {
    const unsigned own = pos.pawnFiles[c][file + 1];
    if (c == White) {
        const unsigned near = own & 0x1Eu;
        return shelterByRank[near ? std::countr_zero(near) : 0];
    }
    const unsigned near = own & 0x78u;
    return shelterByRank[near ? 7 - (std::bit_width(near) - 1) : 0];
}

// Storm of one file against colour c: by the nearest enemy pawn.
int fileStorm(const Position& pos, int c, int file) {
    const unsigned enemy = pos.pawnFiles[c ^ 1][file + 1];
    if (!enemy) return 0;
    return stormByRank[c == White ? std::countr_zero(enemy) : 7 - (std::bit_width(enemy) - 1)];
}

// Shelter sum (middle file counted twice) plus storm of three files.
std::uint16_t wingShelter(const Position& pos, int c, int left, int middle, int right) {
    int shelter = fileShelter(pos, c, left) + 2 * fileShelter(pos, c, middle) + fileShelter(pos, c, right);
    if (shelter == 0) shelter = PerfectShelterValue;
    const int storm = fileStorm(pos, c, left) + fileStorm(pos, c, middle) + fileStorm(pos, c, right);
    return std::uint16_t(shelter + storm);
}

template <int Us>
std::int32_t kingOfSide(const Position& pos, EvalFrame& frame) {
    constexpr int Them = Us ^ 1;
    constexpr std::uint8_t EnemySmall = Us == White ? MaterialBlackSmall : MaterialWhiteSmall;
    constexpr int ShortRight = Us == White ? WhiteShort : BlackShort;
    constexpr int LongRight = Us == White ? WhiteLong : BlackLong;
    const Square king = pos.kingSquare[Us];
    const Square rel = flip<Us>(king);
    std::int32_t k = kingSquareMg[rel];
    if (frame.materialFlags & EnemySmall) return k;

    std::uint16_t (&cache)[3] = Us == White ? frame.pawnEntry.shelterWhite : frame.pawnEntry.shelterBlack;
    if (cache[0] == ShelterUnknown) computeShelter(pos, Us, cache);
    const int file = fileOf(king);
    int shelter;
    if (file <= 2) {
        shelter = cache[0];
    } else if (file >= 5) {
        shelter = cache[1];
    } else {
        int m = cache[2];
        if ((pos.castling & LongRight) && cache[0] < m) m = cache[0];
        if ((pos.castling & ShortRight) && cache[1] < m) m = cache[1];
        shelter = (m + cache[2]) / 2;
    }

    const int enemyAttackers = frame.attackers[Them] < 4 ? frame.attackers[Them] : 4;
    const std::int32_t attack = (attackFactor[enemyAttackers] * frame.attackWeight[Them]) >> 5;
    k -= attack + shelter;

    // Queen pressure: the enemy queen bears on the zone along a free file or
    // rank, and the own queen is absent or cannot come between in time.
    if (k < 0 && (frame.queenLine[Them] >> 8) != 0) {
        const Square ownQueen = frame.queenLine[Us] & 0xFF;
        const Square enemyQueen = frame.queenLine[Them] & 0xFF;
        if (ownQueen == NoSquare) {
            k += k / 4;
        } else {
            const int code = fileRankCode(king, ownQueen);
            if (code <= 0) {
                k += k / 3;
            } else {
                const int n = pos.neighbour[ownQueen][codeDirection(code)];
                const int enemyQueenDistance = chebyshevDistance(enemyQueen, king);
                if (n != NoSquare && enemyQueenDistance < chebyshevDistance(n, king) + 1 &&
                    chebyshevDistance(ownQueen, king) > 1)
                    k += k / 3;
                else if (enemyQueenDistance <= 3 && chebyshevDistance(enemyQueen, ownQueen) > 3 && shelter >= 4800)
                    k += frame.attackers[Them] < 2 ? k / 8 : k / 4;
            }
        }
    }
    return k;
}

}  // namespace

void computeShelter(const Position& pos, int colour, std::uint16_t (&cache)[3]) {
    cache[0] = wingShelter(pos, colour, 0, 1, 2);
    cache[1] = wingShelter(pos, colour, 5, 6, 7);
    cache[2] = wingShelter(pos, colour, 3, 4, 5);
}

void evaluatePieces(const Position& pos, EvalFrame& frame) {
    piecesOfSide<White>(pos, frame);
    piecesOfSide<Black>(pos, frame);
}

std::int32_t evaluateKings(const Position& pos, EvalFrame& frame) {
    const unsigned files = frame.pawnEntry.pawnFileMask[White] | frame.pawnEntry.pawnFileMask[Black];
    const int table = files == 0 ? 0 : (files & ~0x07u) == 0 ? 1 : (files & ~0xE0u) == 0 ? 2 : 0;
    frame.eg += kingSquareEg[table][pos.kingSquare[White]] - kingSquareEg[table][pos.kingSquare[Black] ^ 56];
    return kingOfSide<White>(pos, frame) - kingOfSide<Black>(pos, frame);
}
