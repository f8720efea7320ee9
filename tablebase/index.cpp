// SPDX-License-Identifier: GPL-3.0-or-later
#include "tablebase/index.h"

#include <array>

#include "board/attacks.h"

namespace {

// The eight symmetries of the board: bit 2 exchanges files and ranks, then
// bit 0 mirrors the files and bit 1 the ranks.
constexpr int transformSquare(int t, int sq) {
    // Example: t = 5 exchanges c1 (file 2, rank 0) into file 0, rank 2, then mirrors the file to
    // give h3.
    int f = fileOf(sq), r = rankOf(sq);
    if (t & 4) {
        int x = f;
        f = r;
        r = x;
    }
    if (t & 1) f = 7 - f;
    if (t & 2) r = 7 - r;
    return makeSquare(f, r);
}

// The ten squares a1-d1, b2-d2, c3-d3 and d4: files a to d, on or below the long diagonal.
constexpr bool inTriangle(int sq) {
    int f = fileOf(sq), r = rankOf(sq);
    return f <= 3 && r <= f;
}

// Numbers the king pairs. pawnless and withPawns map the two kings' squares to a pair number, the
// ...King arrays map a number back to the squares, and squareOf caches transformSquare for every
// symmetry.
struct KingPairs {
    std::int16_t pawnless[64][64];  // -1: no entry
    std::int16_t withPawns[64][64];
    int pawnlessCount = 0, withPawnsCount = 0;
    // The first king has at most 10 squares in the triangle, or 32 on files a to d, and the second
    // has 64, so these sizes bound both counts.
    std::int8_t pawnlessKing[1024][2];
    std::int8_t withPawnsKing[2048][2];
    // The symmetries that bring a square into the triangle: one, or two for
    // a square of the long diagonal; -1 fills the unused place.
    std::int8_t transforms[64][2];
    std::int8_t squareOf[8][64];
};

KingPairs buildKingPairs() {
    KingPairs k{};
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < 64; ++s) k.squareOf[t][s] = std::int8_t(transformSquare(t, s));
    for (int s = 0; s < 64; ++s) {
        int n = 0;
        k.transforms[s][0] = k.transforms[s][1] = -1;
        // Symmetries are tried from 0 upward, so a square already in the triangle lists t = 0
        // first.
        for (int t = 0; t < 8 && n < 2; ++t)
            if (inTriangle(transformSquare(t, s))) k.transforms[s][n++] = std::int8_t(t);
    }
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) {
            k.pawnless[a][b] = k.withPawns[a][b] = -1;
            // Kings on the same or touching squares get no number, so every pair number is a
            // placement the kings can hold.
            if (a == b || chebyshevDistance(a, b) <= 1) continue;
            if (inTriangle(a)) {
                k.pawnlessKing[k.pawnlessCount][0] = std::int8_t(a);
                k.pawnlessKing[k.pawnlessCount][1] = std::int8_t(b);
                k.pawnless[a][b] = std::int16_t(k.pawnlessCount++);
            }
            // Tables with pawns use only the file mirror (see encodeIndex), so the first king is
            // kept to files a to d.
            if (fileOf(a) <= 3) {
                k.withPawnsKing[k.withPawnsCount][0] = std::int8_t(a);
                k.withPawnsKing[k.withPawnsCount][1] = std::int8_t(b);
                k.withPawns[a][b] = std::int16_t(k.withPawnsCount++);
            }
        }
    return k;
}

const KingPairs& kingPairs() {
    static const KingPairs k = buildKingPairs();
    return k;
}

// The index of the men after symmetry t (already known to suit the table).
std::uint64_t indexUnder(const TbLayout& layout, const std::int16_t (*pairs)[64], int t, const int* squares) {
    const KingPairs& k = kingPairs();
    // -1 marks a pair with no number, and the whole position then has no index.
    int pair = pairs[k.squareOf[t][squares[0]]][k.squareOf[t][squares[1]]];
    if (pair < 0) return NoIndex;
    std::uint64_t index = std::uint64_t(pair);
    // Mixed radix: with kings and one rook, pair 5 and the rook on h8 (63) give 5*64+63 = 383.
    for (int i = 2; i < layout.men; ++i) {
        int s = k.squareOf[t][squares[i]];
        if (layout.type[i] == Pawn) {
            // Pawns never stand on the first or last rank, so the other 48 squares count from a2
            // as 0.
            if (s < 8 || s >= 56) return NoIndex;
            index = index * 48 + std::uint64_t(s - 8);
        } else {
            index = index * 64 + std::uint64_t(s);
        }
    }
    return index;
}

}  // namespace

TbLayout makeLayout(const Signature& sig) {
    TbLayout layout{};
    layout.sig = sig;
    layout.colour[0] = 0;
    layout.colour[1] = 1;
    layout.type[0] = layout.type[1] = King;
    layout.men = 2;
    // Slots 0 and 1 are the kings. Each side's men follow, the first side's before the second's,
    // from queens down to pawns, and encodeIndex and decodeIndex read the slots in this order.
    for (int side = 0; side < 2; ++side)
        for (int t = Queen; t >= Pawn; --t)
            for (int n = 0; n < sig.count[side][t]; ++n) {
                layout.colour[layout.men] = side;
                layout.type[layout.men] = t;
                layout.men++;
            }
    layout.pawns = signatureHasPawns(sig);
    const KingPairs& k = kingPairs();
    layout.size = std::uint64_t(layout.pawns ? k.withPawnsCount : k.pawnlessCount);
    for (int i = 2; i < layout.men; ++i) layout.size *= layout.type[i] == Pawn ? 48 : 64;
    return layout;
}

std::uint64_t encodeIndex(const TbLayout& layout, const int* squares) {
    for (int i = 0; i < layout.men; ++i)
        if (squares[i] < 0 || squares[i] > 63) return NoIndex;
    const KingPairs& k = kingPairs();
    // Only the file mirror is applied, when the first king is on files e to h, so pawn directions
    // are kept.
    if (layout.pawns) return indexUnder(layout, k.withPawns, fileOf(squares[0]) >= 4 ? 1 : 0, squares);
    std::uint64_t best = NoIndex;
    // A first king on the long diagonal has two symmetries, and the smaller index is kept so both
    // images give one entry.
    for (int t : k.transforms[squares[0]]) {
        if (t < 0) continue;
        std::uint64_t index = indexUnder(layout, k.pawnless, t, squares);
        if (index < best) best = index;
    }
    return best;
}

bool decodeIndex(const TbLayout& layout, std::uint64_t index, int* squares) {
    if (index >= layout.size) return false;
    // Digits are peeled from the last slot, reversing indexUnder: 383 gives the rook 383%64 = 63
    // and leaves 5.
    for (int i = layout.men - 1; i >= 2; --i) {
        if (layout.type[i] == Pawn) {
            squares[i] = int(index % 48) + 8;
            index /= 48;
        } else {
            squares[i] = int(index % 64);
            index /= 64;
        }
    }
    const KingPairs& k = kingPairs();
    // The remaining quotient is the pair number, which stays below the pair count because index <
    // size.
    const std::int8_t* pair = layout.pawns ? k.withPawnsKing[index] : k.pawnlessKing[index];
    squares[0] = pair[0];
    squares[1] = pair[1];
    return true;
}
