// SPDX-License-Identifier: GPL-3.0-or-later
// Make and unmake with the legality test built in, the neighbour-table
// updates they share with set-up, the null move, the incremental check-state
// update and the repetition count.
//
// Legality: the generators produce pseudo-legal moves. A move of a piece
// other than the king is refused before anything changes when it leaves a pin
// line (or, for en passant, when the two pawns leaving one rank uncover the
// king); a king move is made and taken back when the king stands attacked.
#include "board/makemove.h"

#include <bit>
#include <cstring>

#include "board/attacks.h"
#include "platform/check.h"

namespace {

// Neighbour-table updates of one square; make and unmake call them inline.
// The neighbour rows are bytes, and byte stores may alias any field, so both
// work on a local copy of occupied and handle a row as one 64-bit word with
// direction d in byte d (little-endian).
static_assert(std::endian::native == std::endian::little);

// place (s empty): on each line the nearest pieces on both sides, n towards
// increasing squares and m the other way (64 for the edge), now see s. Both
// come from occupied and the rays; a write for an edge lands in the scratch
// row 64.
inline U64 placeLinks(Position& pos, Square s, U64 occ) {
    const U64* lines = ray[s];
    U64 row = 0;  // s's new row, entry d in byte d
#pragma GCC unroll 4
    for (int d = 0; d < 8; d += 2) {
        const U64 ahead = lines[d] & occ, behind = lines[d + 1] & occ;
        // 64 for an empty side. The forward scan runs on a word made non-zero
        // (63 for an empty side, then raised to 64) so it needs no branch.
        const int n = std::countr_zero(ahead | U64(1) << 63) + (ahead == 0);
        const int m = behind ? highestSquare(behind) : NoSquare;
        pos.neighbour[n][d + 1] = std::uint8_t(s);
        pos.neighbour[m][d] = std::uint8_t(s);
        row |= U64(n) << (8 * d) | U64(m) << (8 * d + 8);
    }
    std::memcpy(pos.neighbour[s], &row, sizeof row);
    return row;
}
inline void place(Position& pos, Square s, int colour, int type) {
    const U64 occ = pos.occupied;
    placeLinks(pos, s, occ);
    const U64 bit = bitOf[s];
    pos.colourOcc[colour] |= bit;
    pos.occupied = occ | bit;
    pos.pieces[colour][type] |= bit;
}

// relink (s empty): the reverse of lift, with s's row as it was before the
// lift. It holds when every other square is occupied as it was then, so
// unmake calls it last, after the other pieces are back.
inline void relinkLinks(Position& pos, Square s, const std::uint8_t (&savedRow)[8]) {
    std::memcpy(pos.neighbour[s], savedRow, sizeof savedRow);
#pragma GCC unroll 8
    for (int d = 0; d < 8; ++d) pos.neighbour[savedRow[d]][d ^ 1] = std::uint8_t(s);
}
inline void relink(Position& pos, Square s, const std::uint8_t (&savedRow)[8], int colour, int type) {
    relinkLinks(pos, s, savedRow);
    const U64 bit = bitOf[s];
    pos.colourOcc[colour] |= bit;
    pos.occupied |= bit;
    pos.pieces[colour][type] |= bit;
}

// lift: the pieces on both sides of s see each other; s's own row is left.
// lift's stores from a copy of the square's row. A copy kept in memory
// outside the table (make's undo entry) is read byte by byte where needed,
// cheaper than taking a row word apart.
inline void unlinkRow(Position& pos, const std::uint8_t (&row)[8]) {
#pragma GCC unroll 4
    for (int d = 0; d < 8; d += 2) {
        pos.neighbour[row[d]][d + 1] = row[d + 1];
        pos.neighbour[row[d + 1]][d] = row[d];
    }
}
inline void liftLinks(Position& pos, Square s) {
    std::uint8_t row[8];
    std::memcpy(row, pos.neighbour[s], sizeof row);
    unlinkRow(pos, row);
}
inline void lift(Position& pos, Square s, int colour, int type) {
    liftLinks(pos, s);
    const U64 keep = notBitOf[s];
    pos.colourOcc[colour] &= keep;
    pos.occupied &= keep;
    pos.pieces[colour][type] &= keep;
}

// Castling geometry per CastlingSide: king from and to, rook from and to, and
// the direction from the king to its rook.
struct CastlingGeometry {
    Square kingFrom, kingTo, rookFrom, rookTo;
    int towardsRook;
};
constexpr CastlingGeometry castling[4] = {
    {4, 6, 7, 5, East},       // white short
    {4, 2, 0, 3, West},       // white long
    {60, 62, 63, 61, East},   // black short
    {60, 58, 56, 59, West},   // black long
};

// Castling side by the king's to-square, -1 for any other square.
constexpr int castlingByTarget(Square to) {
    return to == 6 ? CastleWhiteShort : to == 2 ? CastleWhiteLong : to == 62 ? CastleBlackShort
         : to == 58 ? CastleBlackLong : -1;
}

inline void clearPawnBit(Position& pos, int colour, Square s) {
    pos.pawnFiles[colour][fileOf(s) + 1] &= std::uint8_t(~(1 << rankOf(s)));
}
inline void setPawnBit(Position& pos, int colour, Square s) {
    pos.pawnFiles[colour][fileOf(s) + 1] |= std::uint8_t(1 << rankOf(s));
}

// Swaps the to-square of a capture from the victim's bitboards to the
// mover's; occupied and the neighbour rows stay as they are.
inline void swapCaptureBits(Position& pos, Square to, int mover, int moverType, int victim, int victimType) {
    const U64 b = bitOf[to];
    pos.colourOcc[mover] ^= b;
    pos.colourOcc[victim] ^= b;
    pos.pieces[mover][moverType] ^= b;
    pos.pieces[victim][victimType] ^= b;
}

// The mover leaves from as type `leaving` and stands on to as `arriving`
// (they differ for a promotion): placed on an empty square, or taking over
// the victim's bits on a capture. Make calls it from three places; left to
// itself GCC keeps one out-of-line copy, which costs more than it saves.
// u is the move's undo entry, from's row saved in it; a quiet move saves
// to's new row there too.
[[gnu::always_inline]] inline void transfer(Position& pos, Square from, Square to, UndoEntry& u, int mover,
                                            int leaving, int arriving, int victim, int victimType) {
    pos.board[from] = Empty;
    pos.board[to] = makeCode(mover, arriving);
    unlinkRow(pos, u.fromRow);
    const U64 fromBit = bitOf[from], toBit = bitOf[to];
    pos.colourOcc[mover] ^= fromBit | toBit;
    pos.pieces[mover][leaving] ^= fromBit;
    pos.pieces[mover][arriving] ^= toBit;
    if (victimType == NoType) {
        // lift then place, with the bitboards changed once
        const U64 occ = pos.occupied ^ fromBit;
        const U64 row = placeLinks(pos, to, occ);
        std::memcpy(u.toRow, &row, sizeof row);
        pos.occupied = occ | toBit;
    } else {
        pos.occupied ^= fromBit;
        pos.colourOcc[victim] ^= toBit;
        pos.pieces[victim][victimType] ^= toBit;
    }
}

// Refuses a move of a piece other than the king that would expose the king.
// Nothing has been changed yet.
inline bool exposesKing(const Position& pos, Move move, Square from, Square to, Square king, int x) {
    const int d = directionTo[from][king];
    if (isEnPassant(move) && (d == East || d == West)) {
        // Capturing pawn and captured pawn leave the king's rank together.
        const Square c = pos.side == White ? to - 8 : to + 8;
        int beyond = NoSquare;
        if (directionTo[from][c] == (d ^ 1) && pos.neighbour[from][d] == king)
            beyond = pos.neighbour[c][d ^ 1];
        else if (step[from][d] == c && pos.neighbour[c][d] == king)
            beyond = pos.neighbour[from][d ^ 1];
        PieceCode b = pos.board[beyond];
        if (isColour(b, x) && (typeOf(b) == Rook || typeOf(b) == Queen)) return true;
    }
    // Only a piece that shields its king can be pinned. Both parts of the test
    // are read without a branch (d & 7 is a harmless index when d is -1): the
    // one branch left is rarely taken.
    const bool shields = (d >= 0) & (pos.neighbour[from][d & 7] == king);
    if (!shields || directionTo[to][king] == d) return false;
    return slidesAlong(pos.board[pos.neighbour[from][d ^ 1]], x, d);
}

// The check state of the new side to move after move, from the moved piece
// (direct check) and the vacated from-square (discovered check), into
// checkers[historyPly].
inline void recordCheckState(Position& pos, Move move) {
    const int s = pos.side, x = pos.xside;
    const Square king = pos.kingSquare[s];
    const Square from = fromSquare(move), to = toSquare(move);
    int checker = NotInCheck;

    const int t = typeOf(pos.board[to]);
    switch (t) {
    case Knight:
        if (knightAttacks[king] & bitOf[to]) checker = to;
        break;
    case King:
        if (move & CastleFlags) {
            // Only the rook can check, along the file of its new square.
            Square p = pos.neighbour[king][s == White ? North : South];
            if (pos.board[p] == makeCode(x, Rook)) checker = p;
        }
        break;
    case Bishop:
    case Rook:
    case Queen: {
        const int d = directionTo[to][king];
        if (d >= 0 && pos.neighbour[to][d] == king && slidesAlong(pos.board[to], x, d)) {
            checker = to;
            // A slider that moved along the line it checks on uncovers nothing.
            const int moved = directionTo[from][to];
            if (moved == d || moved == (d ^ 1)) {
                pos.checkers[pos.historyPly] = checker;
                return;
            }
        }
        break;
    }
    case Pawn:
        if (isEnPassant(move)) {
            // The captured pawn's square may open a diagonal or a file; the
            // rank is covered by the from-square below.
            const Square c = x == White ? to - 8 : to + 8;
            const int d = directionTo[king][c];
            if (d >= 0 && d != East && d != West && slidesAlong(pos.board[pos.neighbour[king][d]], x, d))
                checker = pos.neighbour[king][d];
        }
        if (pawnAttackSources[x][king] & bitOf[to]) checker = to;
        break;
    default:
        break;
    }

    // Discovered check through the vacated from-square.
    const int d = directionTo[king][from];
    if (d >= 0) {
        const Square p = pos.neighbour[king][d];
        if (slidesAlong(pos.board[p], x, d)) {
            if (checker == NotInCheck)
                checker = p;
            else
                checker = int(unsigned(checker) | DoubleCheckBit);
        }
    }
    pos.checkers[pos.historyPly] = checker;
}

// Castling where king and rook may start anywhere on the back rank: both
// are lifted and then both placed, which holds for every overlap of the four
// squares (the king staying put, the rook landing where the king stood, the
// two swapping). Returns 0, with the position as before, when the move is
// stale or illegal: the king in check, a square of the path occupied or one
// the king crosses attacked, or the king's destination attacked once the
// rook has left its square.
int makeChess960Castle(Position& pos, Move move) {
    const int s = pos.side, x = pos.xside, h = pos.historyPly;
    const int side = (move & ShortCastleFlag) ? 0 : 1;
    const CastlingPath& g = pos.castlePath[s][side];
    const int right = castlingRight(s, side);
    if (inCheckState(pos.checkers[h]) || !(pos.castling & right) || (pos.occupied & g.mustBeEmpty)) return 0;
    if (fromSquare(move) != g.kingFrom || toSquare(move) != g.kingTo) return 0;
    for (U64 b = g.kingPasses; b; b = clearLowest(b))
        if (squareAttacked(pos, lowestSquare(b), x)) return 0;

    UndoEntry& u = pos.undo[h];
    u.key = pos.key;
    u.pawnKey = pos.pawnKey;
    u.move = move;
    u.captured = NoType;
    u.castling = pos.castling;
    u.epSquare = pos.epSquare;
    u.fifty = pos.fifty;
    u.materialKey = pos.materialKey;
    pos.historyPly = h + 1;
    pos.fifty = 0;
    if (pos.epSquare != -1) {
        pos.key ^= epKeys[pos.epSquare];
        pos.epSquare = -1;
    }
    const int rights = pos.castling & pos.castleMask[g.kingFrom];
    pos.key ^= castleKeys[pos.castling] ^ castleKeys[rights];
    pos.castling = rights;

    pos.board[g.kingFrom] = Empty;
    lift(pos, g.kingFrom, s, King);
    pos.board[g.rookFrom] = Empty;
    lift(pos, g.rookFrom, s, Rook);
    pos.board[g.kingTo] = makeCode(s, King);
    place(pos, g.kingTo, s, King);
    pos.board[g.rookTo] = makeCode(s, Rook);
    place(pos, g.rookTo, s, Rook);
    pos.kingSquare[s] = g.kingTo;
    pos.key ^= pieceKeys[s][King][g.kingFrom] ^ pieceKeys[s][King][g.kingTo] ^ pieceKeys[s][Rook][g.rookFrom]
             ^ pieceKeys[s][Rook][g.rookTo] ^ sideKey;
    pos.side = x;
    pos.xside = s;

    if (findAttacker(pos, g.kingTo, x) != NoSquare) {
        unmakeMove(pos);
        return 0;
    }
    // The rook's old square can uncover a check as well as the king's: the
    // full computation covers both.
    pos.checkers[pos.historyPly] = computeCheckers(pos);
    ZARN_ASSERT(checkStateIsOk(pos));
    ZARN_ASSERT(positionIsOk(pos));
    return 1;
}

// The reverse of makeChess960Castle once the scalar state is restored.
void unmakeChess960Castle(Position& pos, Move move) {
    const int s = pos.side;
    const CastlingPath& g = pos.castlePath[s][(move & ShortCastleFlag) ? 0 : 1];
    pos.board[g.kingTo] = Empty;
    lift(pos, g.kingTo, s, King);
    pos.board[g.rookTo] = Empty;
    lift(pos, g.rookTo, s, Rook);
    pos.board[g.rookFrom] = makeCode(s, Rook);
    place(pos, g.rookFrom, s, Rook);
    pos.board[g.kingFrom] = makeCode(s, King);
    place(pos, g.kingFrom, s, King);
    pos.kingSquare[s] = g.kingFrom;
    ZARN_ASSERT(positionIsOk(pos));
}

}  // namespace

void placePiece(Position& pos, Square s, int colour, int type) { place(pos, s, colour, type); }

void liftPiece(Position& pos, Square s, int colour, int type) { lift(pos, s, colour, type); }

int makeMove(Position& pos, Move move) {
    const Square from = fromSquare(move), to = toSquare(move);
    const int s = pos.side, x = pos.xside, h = pos.historyPly;
    UndoEntry& u = pos.undo[h];
    u.key = pos.key;
    u.pawnKey = pos.pawnKey;
    std::memcpy(u.fromRow, pos.neighbour[from], sizeof u.fromRow);

    if (move & CastleFlags) {
        if (pos.chess960) return makeChess960Castle(pos, move);
        if (inCheckState(pos.checkers[h])) return 0;
        const int which = castlingByTarget(to);
        if (which < 0) return 0;
        const CastlingGeometry& g = castling[which];
        // The king and the corner rook must stand at home with the squares
        // between them empty; moves from stored lists may be stale.
        if (from != g.kingFrom || pos.board[g.rookFrom] != makeCode(s, Rook)
            || pos.neighbour[from][g.towardsRook] != g.rookFrom)
            return 0;
        if (castlingPathAttacked(pos, CastlingSide(which))) return 0;
        pos.board[g.rookFrom] = Empty;
        lift(pos, g.rookFrom, s, Rook);
        pos.board[g.rookTo] = makeCode(s, Rook);
        place(pos, g.rookTo, s, Rook);
        pos.key ^= pieceKeys[s][Rook][g.rookFrom] ^ pieceKeys[s][Rook][g.rookTo];
        // The king's saved row, which transfer lifts it by, now sees the
        // rook on its new square; unmake puts the old neighbour back.
        u.fromRow[g.towardsRook] = std::uint8_t(g.rookTo);
    } else if (from != pos.kingSquare[s]) {
        if (exposesKing(pos, move, from, to, pos.kingSquare[s], x)) return 0;
    }

    const int victim = typeOf(pos.board[to]);  // NoType when the square is empty
    u.move = move;
    u.captured = victim;
    u.castling = pos.castling;
    u.epSquare = pos.epSquare;
    u.fifty = pos.fifty;
    u.materialKey = pos.materialKey;

    pos.historyPly = h + 1;
    pos.fifty = (move & (PawnFlag | CaptureFlag | CastleFlags)) ? 0 : pos.fifty + 1;
    if (pos.epSquare != -1) {
        pos.key ^= epKeys[pos.epSquare];
        pos.epSquare = -1;
    }
    const int rights = pos.castling & pos.castleMask[to] & pos.castleMask[from];
    if (rights != pos.castling) {
        pos.key ^= castleKeys[pos.castling] ^ castleKeys[rights];
        pos.castling = rights;
    }

    // The captured piece leaves the keys; an en-passant victim stands on c.
    const Square c = s == White ? to - 8 : to + 8;
    int captured = NoType;
    if (isEnPassant(move)) {
        captured = Pawn;
        pos.key ^= pieceKeys[x][Pawn][c];
        pos.pawnKey ^= pieceKeys[x][Pawn][c];
    } else if (victim != NoType) {
        captured = victim;
        pos.key ^= pieceKeys[x][victim][to];
        if (victim == Pawn) pos.pawnKey ^= pieceKeys[x][Pawn][to];
    }

    const int t = typeOf(pos.board[from]);
    if (t != Pawn) {
        if (t == King) pos.kingSquare[s] = to;
        transfer(pos, from, to, u, s, t, t, x, victim);
        pos.key ^= pieceKeys[s][t][from] ^ pieceKeys[s][t][to];
    } else if (isPromotion(move)) {
        const int p = promotionType(move);
        transfer(pos, from, to, u, s, Pawn, p, x, victim);
        pos.pieceCount[s][Pawn]--;
        clearPawnBit(pos, s, from);
        pos.materialKey = materialKeyMinus(pos.materialKey, materialKeyValue[s][Pawn]);
        pos.nonPawnMaterial[s] += nonPawnValue[p];
        pos.pieceCount[s][p]++;
        pos.materialKey = materialKeyPlus(pos.materialKey, materialKeyValue[s][p]);
        pos.key ^= pieceKeys[s][Pawn][from] ^ pieceKeys[s][p][to];
        pos.pawnKey ^= pieceKeys[s][Pawn][from];
    } else {
        if (isDoublePush(move)) {
            // The en-passant square is set only when an enemy pawn beside the
            // target can take, so that the key does not split equal positions.
            const int file = fileOf(to);
            if ((pos.pawnFiles[x][file] | pos.pawnFiles[x][file + 2]) & (1 << rankOf(to))) {
                pos.epSquare = (from + to) >> 1;
                pos.key ^= epKeys[pos.epSquare];
            }
        }
        transfer(pos, from, to, u, s, Pawn, Pawn, x, victim);
        clearPawnBit(pos, s, from);
        setPawnBit(pos, s, to);
        pos.key ^= pieceKeys[s][Pawn][from] ^ pieceKeys[s][Pawn][to];
        pos.pawnKey ^= pieceKeys[s][Pawn][from] ^ pieceKeys[s][Pawn][to];
        if (isEnPassant(move)) {
            pos.board[c] = Empty;
            lift(pos, c, x, Pawn);
        }
    }

    if (captured != NoType) {
        if (captured == Pawn)
            clearPawnBit(pos, x, isEnPassant(move) ? c : to);
        else
            pos.nonPawnMaterial[x] -= nonPawnValue[captured];
        pos.pieceCount[x][captured]--;
        pos.materialKey = materialKeyMinus(pos.materialKey, materialKeyValue[x][captured]);
        pos.pieceTotal--;
    }

    pos.key ^= sideKey;
    pos.side = x;
    pos.xside = s;

    if (t == King && findAttacker(pos, to, x) != NoSquare) {
        unmakeMove(pos);
        return 0;
    }
    recordCheckState(pos, move);
    // A made move never leaves its own king attacked, so a move made while
    // in check is an evasion.
    ZARN_ASSERT(!squareAttacked(pos, pos.kingSquare[pos.xside], pos.side));
    ZARN_ASSERT(checkStateIsOk(pos));
    ZARN_ASSERT(positionIsOk(pos));
    return 1;
}

void unmakeMove(Position& pos) {
    const int s = pos.xside, x = pos.side;
    pos.side = s;
    pos.xside = x;
    const int h = --pos.historyPly;
    const UndoEntry& e = pos.undo[h];
    pos.epSquare = e.epSquare;
    pos.fifty = e.fifty;

    if (e.move == NullMove) {
        pos.key ^= sideKey;
        if (pos.epSquare != -1) pos.key ^= epKeys[pos.epSquare];
        ZARN_ASSERT(positionIsOk(pos));
        return;
    }

    pos.castling = e.castling;
    pos.materialKey = e.materialKey;
    pos.key = e.key;
    pos.pawnKey = e.pawnKey;

    const Move move = e.move;
    const Square from = fromSquare(move), to = toSquare(move);
    const int t = typeOf(pos.board[to]);
    const int v = e.captured;

    if (v == NoType && !(move & (EnPassantFlag | CastleFlags))) {
        // A quiet move: no other piece comes back, so the mover goes from to
        // to from in one step.
        const int leaving = isPromotion(move) ? Pawn : t;
        pos.board[to] = Empty;
        pos.board[from] = makeCode(s, leaving);
        unlinkRow(pos, e.toRow);
        relinkLinks(pos, from, e.fromRow);
        const U64 fromBit = bitOf[from], toBit = bitOf[to];
        pos.occupied ^= fromBit | toBit;
        pos.colourOcc[s] ^= fromBit | toBit;
        pos.pieces[s][t] ^= toBit;
        pos.pieces[s][leaving] ^= fromBit;
        if (t == King) {
            pos.kingSquare[s] = from;
        } else if (leaving == Pawn) {
            setPawnBit(pos, s, from);
            if (t == Pawn) {
                clearPawnBit(pos, s, to);
            } else {
                pos.pieceCount[s][Pawn]++;
                pos.nonPawnMaterial[s] -= nonPawnValue[t];
                pos.pieceCount[s][t]--;
            }
        }
        ZARN_ASSERT(positionIsOk(pos));
        return;
    }
    if ((move & CastleFlags) && pos.chess960) {
        unmakeChess960Castle(pos, move);
        return;
    }

    if (v == NoType) {
        pos.board[to] = Empty;
        lift(pos, to, s, t);
    } else {
        pos.board[to] = makeCode(x, v);
        swapCaptureBits(pos, to, s, t, x, v);
        if (v == Pawn)
            setPawnBit(pos, x, to);
        else
            pos.nonPawnMaterial[x] += nonPawnValue[v];
        pos.pieceCount[x][v]++;
        pos.pieceTotal++;
    }

    // Every other piece goes back before the mover is linked in at from.
    if (isEnPassant(move)) {
        const Square c = s == White ? to - 8 : to + 8;
        pos.board[c] = makeCode(x, Pawn);
        place(pos, c, x, Pawn);
        pos.pieceCount[x][Pawn]++;
        pos.pieceTotal++;
        setPawnBit(pos, x, c);
    } else if (move & CastleFlags) {
        const CastlingGeometry& g = castling[castlingByTarget(to)];
        pos.board[g.rookTo] = Empty;
        lift(pos, g.rookTo, s, Rook);
        pos.board[g.rookFrom] = makeCode(s, Rook);
        place(pos, g.rookFrom, s, Rook);
        pos.undo[h].fromRow[g.towardsRook] = std::uint8_t(g.rookFrom);
    }

    if (isPromotion(move)) {
        pos.board[from] = makeCode(s, Pawn);
        relink(pos, from, e.fromRow, s, Pawn);
        pos.pieceCount[s][Pawn]++;
        setPawnBit(pos, s, from);
        pos.nonPawnMaterial[s] -= nonPawnValue[t];
        pos.pieceCount[s][t]--;
    } else {
        pos.board[from] = makeCode(s, t);
        if (t == King) {
            pos.kingSquare[s] = from;
        } else if (t == Pawn) {
            setPawnBit(pos, s, from);
            clearPawnBit(pos, s, to);
        }
        relink(pos, from, e.fromRow, s, t);
    }
    ZARN_ASSERT(positionIsOk(pos));
}

void makeNullMove(Position& pos) {
    ZARN_ASSERT(!inCheck(pos));
    const int h = pos.historyPly;
    UndoEntry& u = pos.undo[h];
    u.move = NullMove;
    u.captured = NoType;
    u.epSquare = pos.epSquare;
    u.fifty = pos.fifty;
    u.materialKey = pos.materialKey;
    u.key = U32(pos.key);
    pos.historyPly = h + 1;
    if (pos.epSquare != -1) {
        pos.key ^= epKeys[pos.epSquare];
        pos.epSquare = -1;
    }
    pos.checkers[h + 1] = NotInCheck;
    pos.key ^= sideKey;
    pos.side = pos.xside;
    pos.xside = pos.side ^ 1;
    ZARN_ASSERT(positionIsOk(pos));
}

void updateCheckers(Position& pos, Move move) { recordCheckState(pos, move); }

bool castlingPathAttacked(const Position& pos, CastlingSide which) {
    // The two squares the king crosses and lands on; b1/b8 is not tested.
    static constexpr Square tested[4][2] = {{5, 6}, {3, 2}, {61, 62}, {59, 58}};
    const int enemy = which < CastleBlackShort ? Black : White;
    return squareAttacked(pos, tested[which][0], enemy) || squareAttacked(pos, tested[which][1], enemy);
}

int repetitionCount(const Position& pos) {
    const int h = pos.historyPly;
    if (pos.fifty < 4) return 0;
    int last = h - pos.fifty;
    if (last < 0) last = 0;
    const U32 key = U32(pos.key);
    int count = 0;
    for (int i = h - 4; i >= last; i -= 2)
        if (U32(pos.undo[i].key) == key) ++count;
    return count;
}
