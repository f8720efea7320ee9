// SPDX-License-Identifier: GPL-3.0-or-later
// Retrograde analysis of king and pawn against king (KPK) and of king,
// bishop and rook pawn against king (KBPK), written out as the two bitbases
// of tablebase/bitbases.h. The build runs it; nobody edits its output.
//
//   zarn-bitbasegen OUTPUT.cpp
//       solves both endings, checks every result against its successors and
//       writes the tables as C++ source (through OUTPUT.cpp.tmp and a rename,
//       so a failed run leaves no half-written file behind)
//   zarn-bitbasegen --sample kpk|kbpk COUNT STREAM
//       prints COUNT random legal positions, one a line: FEN, the analysis'
//       verdict for that very position (win or draw) and the table bit that
//       the engine looks up for it; for checks by another program. Each
//       STREAM number gives its own fixed sequence of positions.
//
// The analysis is plain chess with white the side that has the pawn: the
// pawn may promote to any piece, the defending king may take a piece that is
// not protected, stalemate is a draw. The endings reached by promotion are
// scored by rules instead of being solved, each a known property of the
// ending: king and queen or king and rook against king win unless the
// defender, to move, takes the piece or is stalemated; king and minor piece
// against king never wins. With the bishop still on the board the same holds
// for bishop and queen, bishop and rook, bishop and knight and bishops of
// both colours, while bishops of one colour never win; there these rules can
// only call a drawn position won (a defender that forks two pieces), which
// costs the engine a recognised draw but never gives it a false one.
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tablebase/bitbases.h"
#include "tools/fen_text.h"
#include "tools/version.h"

namespace {

using U64 = std::uint64_t;

constexpr int NoBishop = 64;
constexpr int WhiteToMove = 0, BlackToMove = 1;
enum Promoted { ToQueen, ToRook, ToBishop, ToKnight };

constexpr int fileOf(int s) { return s & 7; }
constexpr int rankOf(int s) { return s >> 3; }
constexpr int squareColour(int s) { return (fileOf(s) + rankOf(s)) & 1; }
constexpr U64 bit(int s) { return s < 64 ? U64(1) << s : 0; }
int distance(int a, int b) {
    int df = std::abs(fileOf(a) - fileOf(b)), dr = std::abs(rankOf(a) - rankOf(b));
    return df > dr ? df : dr;
}

constexpr int fileStep[8] = {0, 0, 1, -1, 1, -1, 1, -1};
constexpr int rankStep[8] = {1, -1, 0, 0, 1, 1, -1, -1};

// Next square from s in direction d (0..3 rook lines, 4..7 diagonals), -1 off the board.
int stepFrom(int s, int d) {
    int f = fileOf(s) + fileStep[d], r = rankOf(s) + rankStep[d];
    return f < 0 || f > 7 || r < 0 || r > 7 ? -1 : r * 8 + f;
}

// Calls f with each square of a set.
template <class F>
void forEachSquare(U64 set, F&& f) {
    for (; set; set &= set - 1) f(std::countr_zero(set));
}

U64 kingReach[64];
U64 knightReach[64];

void buildGeometry() {
    static const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; ++s) {
        for (int d = 0; d < 8; ++d)
            if (stepFrom(s, d) >= 0) kingReach[s] |= bit(stepFrom(s, d));
        for (const auto& j : jumps) {
            int f = fileOf(s) + j[0], r = rankOf(s) + j[1];
            if (f >= 0 && f < 8 && r >= 0 && r < 8) knightReach[s] |= bit(r * 8 + f);
        }
    }
}

U64 slide(int s, U64 occupied, int firstDirection, int lastDirection) {
    U64 reach = 0;
    for (int d = firstDirection; d <= lastDirection; ++d)
        for (int t = stepFrom(s, d); t >= 0; t = stepFrom(t, d)) {
            reach |= bit(t);
            if (occupied & bit(t)) break;
        }
    return reach;
}
U64 bishopAttacks(int s, U64 occupied) { return slide(s, occupied, 4, 7); }

// Squares a white pawn on p attacks.
U64 pawnAttacks(int p) {
    U64 a = 0;
    if (fileOf(p) > 0) a |= bit(p + 7);
    if (fileOf(p) < 7) a |= bit(p + 9);
    return a;
}

// A position of either ending; bishop NoBishop in KPK.
struct Men {
    int side, whiteKing, blackKing, bishop, pawn;
};

U64 occupancy(const Men& m) { return bit(m.whiteKing) | bit(m.blackKing) | bit(m.bishop) | bit(m.pawn); }

// Squares white attacks with the black king lifted off the board, so that a
// bishop's line through the king's square stays attacked behind it. A man
// standing on `taken` has been captured and attacks nothing.
U64 whiteAttacks(const Men& m, int taken) {
    U64 occupied = occupancy(m) & ~bit(m.blackKing);
    U64 a = kingReach[m.whiteKing];
    if (m.pawn != taken) a |= pawnAttacks(m.pawn);
    if (m.bishop != NoBishop && m.bishop != taken) a |= bishopAttacks(m.bishop, occupied & ~bit(taken));
    return a;
}

bool isLegal(const Men& m) {
    if (rankOf(m.pawn) == 0 || rankOf(m.pawn) == 7) return false;
    int squares[4] = {m.whiteKing, m.blackKing, m.pawn, m.bishop};
    int count = m.bishop == NoBishop ? 3 : 4;
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (squares[i] == squares[j]) return false;
    if (distance(m.whiteKing, m.blackKing) <= 1) return false;
    // Black has a king only, so white can never be in check; black may not
    // be in check with white to move.
    return m.side == BlackToMove || !(whiteAttacks(m, -1) & bit(m.blackKing));
}

// Black, to move, after white promoted on q: does white win? The defender
// takes an unprotected piece when that draws, and is mated or stalemated
// when it has no move; otherwise the ending left decides (see the top).
bool promotionWins(int whiteKing, int bishop, int q, Promoted piece, int blackKing) {
    const U64 occupied = bit(whiteKing) | bit(bishop) | bit(q);
    auto pieceAttacks = [&](U64 occ, int taken) {
        U64 a = kingReach[whiteKing];
        if (bishop != NoBishop && bishop != taken) a |= bishopAttacks(bishop, occ);
        if (q != taken) {
            if (piece == ToQueen) a |= slide(q, occ, 0, 7);
            if (piece == ToRook) a |= slide(q, occ, 0, 3);
            if (piece == ToBishop) a |= bishopAttacks(q, occ);
            if (piece == ToKnight) a |= knightReach[q];
        }
        return a;
    };
    const bool inCheck = (pieceAttacks(occupied, -1) & bit(blackKing)) != 0;
    bool hasMove = false;
    bool escapes = false;
    forEachSquare(kingReach[blackKing] & ~kingReach[whiteKing], [&](int t) {
        if (pieceAttacks(occupied & ~bit(t), t) & bit(t)) return;
        hasMove = true;
        // A lone king, or king and bishop, is left.
        if (t == q || (t == bishop && (piece == ToBishop || piece == ToKnight))) escapes = true;
    });
    if (!hasMove) return inCheck;
    if (escapes) return false;
    if (bishop == NoBishop) return piece == ToQueen || piece == ToRook;
    if (piece == ToBishop) return squareColour(bishop) != squareColour(q);
    return true;
}

constexpr std::uint8_t Unknown = 0, Win = 1, Draw = 2, Illegal = 3;

// Positions with the pawn on one square: side, white king, black king and
// bishop square (64 for none).
constexpr int SliceSize = 2 * 64 * 64 * 65;
int sliceIndex(int side, int whiteKing, int blackKing, int bishop) {
    return ((side * 64 + whiteKing) * 64 + blackKing) * 65 + bishop;
}
Men menOf(int index, int pawn) {
    Men m;
    m.bishop = index % 65;
    index /= 65;
    m.blackKing = index % 64;
    index /= 64;
    m.whiteKing = index % 64;
    m.side = index / 64;
    m.pawn = pawn;
    return m;
}

struct Ending {
    bool withBishop;
    const Ending* withoutBishop;  // KPK, for the bishop taken in KBPK
    std::vector<std::uint8_t> slices[64];  // by pawn square, solved ones only

    std::uint8_t value(const Men& m) const {
        return slices[m.pawn][sliceIndex(m.side, m.whiteKing, m.blackKing, m.bishop)];
    }
    bool whiteWins(const Men& m) const { return value(m) == Win; }
};

// Calls f with the index of every position of the ending with the pawn on p.
template <class F>
void forEachIndex(const Ending& e, F&& f) {
    const int firstBishop = e.withBishop ? 0 : NoBishop, lastBishop = e.withBishop ? 63 : NoBishop;
    for (int side = 0; side < 2; ++side)
        for (int wk = 0; wk < 64; ++wk)
            for (int bk = 0; bk < 64; ++bk)
                for (int b = firstBishop; b <= lastBishop; ++b) f(sliceIndex(side, wk, bk, b));
}

// White to move: does a pawn move (into a slice solved before) win?
bool pawnMoveWins(const Ending& e, const Men& m) {
    const U64 occupied = occupancy(m);
    const int ahead = m.pawn + 8;
    if (occupied & bit(ahead)) return false;
    if (rankOf(ahead) == 7) {
        for (Promoted piece : {ToQueen, ToRook, ToBishop, ToKnight})
            if (promotionWins(m.whiteKing, m.bishop, ahead, piece, m.blackKing)) return true;
        return false;
    }
    Men next = m;
    next.side = BlackToMove;
    next.pawn = ahead;
    if (e.whiteWins(next)) return true;
    next.pawn = ahead + 8;
    return rankOf(m.pawn) == 1 && !(occupied & bit(ahead + 8)) && e.whiteWins(next);
}

// White to move: calls f with each position a king or bishop move reaches.
template <class F>
void forEachPieceMove(const Men& m, F&& f) {
    const U64 occupied = occupancy(m);
    Men next = m;
    next.side = BlackToMove;
    forEachSquare(kingReach[m.whiteKing] & ~occupied & ~kingReach[m.blackKing], [&](int t) {
        next.whiteKing = t;
        f(next);
    });
    next.whiteKing = m.whiteKing;
    if (m.bishop == NoBishop) return;
    forEachSquare(bishopAttacks(m.bishop, occupied) & ~occupied, [&](int t) {
        next.bishop = t;
        f(next);
    });
}

// Black to move: what its king moves lead to. A capture leaves the slice:
// taking the pawn draws, taking the bishop leaves KPK with white to move.
struct BlackMoves {
    bool any = false;
    bool inCheck = false;
    bool escapes = false;  // some capture draws
    int stay = 0;          // moves within the slice
};

template <class F>
BlackMoves blackMoves(const Ending& e, const Men& m, F&& inSlice) {
    BlackMoves r;
    const U64 attacked = whiteAttacks(m, -1);
    r.inCheck = (attacked & bit(m.blackKing)) != 0;
    forEachSquare(kingReach[m.blackKing] & ~kingReach[m.whiteKing], [&](int t) {
        // A capture takes the man's attacks off the board.
        const bool capture = t == m.pawn || t == m.bishop;
        if ((capture ? whiteAttacks(m, t) : attacked) & bit(t)) return;
        r.any = true;
        Men next = m;
        next.side = WhiteToMove;
        next.blackKing = t;
        if (t == m.pawn) {
            r.escapes = true;
        } else if (t == m.bishop) {
            next.bishop = NoBishop;
            if (!e.withoutBishop->whiteWins(next)) r.escapes = true;
        } else {
            r.stay++;
            inSlice(next);
        }
    });
    return r;
}

// Retrograde analysis of the positions with the pawn on p; every slice a
// pawn move reaches is solved already.
void solveSlice(Ending& e, int p) {
    std::vector<std::uint8_t>& v = e.slices[p];
    v.assign(SliceSize, Illegal);
    std::vector<std::uint8_t> pending(SliceSize, 0);  // black moves not yet known to lose
    std::vector<int> queue;

    forEachIndex(e, [&](int i) {
        Men m = menOf(i, p);
        if (!isLegal(m)) return;
        if (m.side == WhiteToMove) {
            v[i] = pawnMoveWins(e, m) ? Win : Unknown;
        } else {
            BlackMoves b = blackMoves(e, m, [](const Men&) {});
            if (!b.any)
                v[i] = b.inCheck ? Win : Draw;
            else if (b.escapes)
                v[i] = Draw;
            else if (b.stay == 0)
                v[i] = Win;
            else {
                v[i] = Unknown;
                pending[i] = std::uint8_t(b.stay);
            }
        }
        if (v[i] == Win) queue.push_back(i);
    });

    // A won position makes its predecessors won (white to move) or takes
    // one escape from them (black to move).
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const Men m = menOf(queue[head], p);
        const U64 occupied = occupancy(m);
        auto winFor = [&](const Men& before) {
            if (!isLegal(before)) return;
            int j = sliceIndex(before.side, before.whiteKing, before.blackKing, before.bishop);
            if (v[j] != Unknown) return;
            if (before.side == BlackToMove && --pending[j] != 0) return;
            v[j] = Win;
            queue.push_back(j);
        };
        Men before = m;
        before.side = m.side ^ 1;
        if (m.side == BlackToMove) {
            // White's king or bishop came from elsewhere.
            forEachSquare(kingReach[m.whiteKing] & ~occupied, [&](int t) {
                before.whiteKing = t;
                winFor(before);
            });
            before.whiteKing = m.whiteKing;
            if (m.bishop != NoBishop)
                forEachSquare(bishopAttacks(m.bishop, occupied) & ~occupied, [&](int t) {
                    before.bishop = t;
                    winFor(before);
                });
        } else {
            // Black's king came from elsewhere, without a capture.
            forEachSquare(kingReach[m.blackKing] & ~occupied, [&](int t) {
                before.blackKing = t;
                winFor(before);
            });
        }
    }
    for (std::uint8_t& x : v)
        if (x == Unknown) x = Draw;  // no way to force a win: white cannot win
}

// Every result must agree with a one-ply minimax of its successors.
bool sliceIsConsistent(const Ending& e, int p) {
    const std::vector<std::uint8_t>& v = e.slices[p];
    bool consistent = true;
    forEachIndex(e, [&](int i) {
        if (v[i] == Illegal || !consistent) return;
        const Men m = menOf(i, p);
        bool wins;
        if (m.side == WhiteToMove) {
            wins = pawnMoveWins(e, m);
            forEachPieceMove(m, [&](const Men& next) { wins = wins || e.whiteWins(next); });
        } else {
            bool allLose = true;
            BlackMoves b = blackMoves(e, m, [&](const Men& next) { allLose = allLose && e.whiteWins(next); });
            wins = b.any ? !b.escapes && allLose : b.inCheck;
        }
        if (wins != (v[i] == Win)) {
            std::fprintf(stderr, "bitbasegen: inconsistent result, pawn %d, index %d\n", p, i);
            consistent = false;
        }
    });
    return consistent;
}

// Slices from the seventh rank down, so that a pawn move always leads into
// a solved one.
bool solve(Ending& e) {
    for (int rank = 6; rank >= 1; --rank)
        for (int file = 0; file < 8; ++file) {
            if (e.withBishop && file != 0 && file != 7) continue;
            solveSlice(e, rank * 8 + file);
            if (!sliceIsConsistent(e, rank * 8 + file)) return false;
        }
    return true;
}

void buildKpk(const Ending& kpk, std::vector<std::uint8_t>& table) {
    table.assign(KpkBitbaseBytes, 0);
    for (int p = 8; p < 56; ++p)
        for (int side = 0; side < 2; ++side)
            for (int wk = 0; wk < 64; ++wk)
                for (int bk = 0; bk < 64; ++bk)
                    if (kpk.value(Men{side, wk, bk, NoBishop, p}) == Draw)
                        table[kpkByteIndex(side, wk, bk, rankOf(p))] |= std::uint8_t(1 << fileOf(p));
}

// A KBPK bit is set when the position is drawn on every square of the
// bishop's colour where the bishop may legally stand (and on one at least).
bool kbpkDrawn(const Ending& kbpk, int side, int wk, int bk, int colour, int p) {
    bool anyLegal = false;
    for (int b = 0; b < 64; ++b) {
        if (squareColour(b) != colour) continue;
        std::uint8_t x = kbpk.value(Men{side, wk, bk, b, p});
        if (x == Win) return false;
        if (x == Draw) anyLegal = true;
    }
    return anyLegal;
}

void buildKbpk(const Ending& kbpk, std::vector<std::uint8_t>& table) {
    table.assign(KbpkBitbaseBytes, 0);
    for (int rank = 1; rank <= 6; ++rank)
        for (int file : {0, 7})
            for (int side = 0; side < 2; ++side)
                for (int wk = 0; wk < 64; ++wk)
                    for (int bk = 0; bk < 64; ++bk)
                        for (int colour = 0; colour < 2; ++colour)
                            if (kbpkDrawn(kbpk, side, wk, bk, colour, rank * 8 + file))
                                table[kbpkByteIndex(side, wk, bk, colour, file & 1)] |= std::uint8_t(1 << rank);
}

bool writeArray(std::FILE* f, const char* name, const std::vector<std::uint8_t>& table) {
    std::fprintf(f, "\nconst std::uint8_t %s[%zu] = {\n", name, table.size());
    for (std::size_t i = 0; i < table.size(); ++i)
        std::fprintf(f, "%s0x%02x,%s", i % 16 == 0 ? "    " : "", table[i], i % 16 == 15 ? "\n" : " ");
    return std::fprintf(f, "};\n") > 0;
}

bool writeSource(const char* path, const std::vector<std::uint8_t>& kpk, const std::vector<std::uint8_t>& kbpk) {
    const std::string temporary = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(temporary.c_str(), "w");
    if (!f) {
        std::fprintf(stderr, "bitbasegen: cannot write %s\n", temporary.c_str());
        return false;
    }
    std::fprintf(f, "// Written by tools/bitbasegen.cpp at build time; not to be edited.\n");
    std::fprintf(f, "#include \"tablebase/bitbases.h\"\n");
    bool ok = writeArray(f, "kpkBitbase", kpk) && writeArray(f, "kbpkBitbase", kbpk);
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temporary.c_str(), path) != 0) {
        std::fprintf(stderr, "bitbasegen: cannot write %s\n", path);
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

std::string fenOf(const Men& m) {
    std::string squares(64, '.');
    squares[m.whiteKing] = 'K';
    squares[m.blackKing] = 'k';
    squares[m.pawn] = 'P';
    if (m.bishop != NoBishop) squares[m.bishop] = 'B';
    return fenOfSquares(squares, m.side == WhiteToMove ? 'w' : 'b');
}

// The table bit of a position, read back from the bytes about to be written
// with the engine's layout.
bool tableSaysDraw(const std::vector<std::uint8_t>& kpkTable, const std::vector<std::uint8_t>& kbpkTable,
                   const Men& m) {
    if (m.bishop == NoBishop)
        return (kpkTable[kpkByteIndex(m.side, m.whiteKing, m.blackKing, rankOf(m.pawn))] >> fileOf(m.pawn)) & 1;
    int byte = kbpkByteIndex(m.side, m.whiteKing, m.blackKing, squareColour(m.bishop), fileOf(m.pawn) & 1);
    return (kbpkTable[byte] >> rankOf(m.pawn)) & 1;
}

void printSample(const Ending& kpk, const Ending& kbpk, const std::vector<std::uint8_t>& kpkTable,
                 const std::vector<std::uint8_t>& kbpkTable, bool withBishop, long count, unsigned long stream) {
    std::mt19937_64 random(stream);  // one fixed sequence of positions per stream number
    for (long n = 0; n < count;) {
        Men m{int(random() & 1), int(random() % 64), int(random() % 64), NoBishop, 0};
        if (withBishop) {
            m.bishop = int(random() % 64);
            m.pawn = int(8 * (1 + random() % 6) + (random() & 1) * 7);
        } else {
            m.pawn = int(8 + random() % 48);
        }
        if (!isLegal(m)) continue;
        ++n;
        const Ending& e = withBishop ? kbpk : kpk;
        std::printf("%s;%s;%d\n", fenOf(m).c_str(), e.whiteWins(m) ? "win" : "draw",
                    tableSaysDraw(kpkTable, kbpkTable, m) ? 1 : 0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        printProgramVersion("zarn-bitbasegen", ZARN_VERSION);
        return 0;
    }
    const bool sample = argc == 5 && std::strcmp(argv[1], "--sample") == 0 &&
                        (std::strcmp(argv[2], "kpk") == 0 || std::strcmp(argv[2], "kbpk") == 0);
    if (argc != 2 && !sample) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n       %s --sample kpk|kbpk COUNT STREAM\n       %s --version\n", argv[0],
                     argv[0], argv[0]);
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    buildGeometry();
    static Ending kpk{false, nullptr, {}}, kbpk{true, &kpk, {}};
    if (!solve(kpk) || !solve(kbpk)) return 1;
    std::vector<std::uint8_t> kpkTable, kbpkTable;
    buildKpk(kpk, kpkTable);
    buildKbpk(kbpk, kbpkTable);
    if (sample) {
        printSample(kpk, kbpk, kpkTable, kbpkTable, std::strcmp(argv[2], "kbpk") == 0, std::strtol(argv[3], nullptr, 10),
                    std::strtoul(argv[4], nullptr, 10));
        return 0;
    }
    if (!writeSource(argv[1], kpkTable, kbpkTable)) return 1;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::printf("bitbasegen: KPK and KBPK solved and checked in %lld ms\n", static_cast<long long>(ms.count()));
    return 0;
}
