// SPDX-License-Identifier: GPL-3.0-or-later
// Move generators.
//
// Every generator empties the list of the ply it is given
// (list.first[ply + 1] = list.first[ply]) and appends there. The generators
// write moves only: the score slots keep whatever they held, and the search
// scores the lists it orders. Generation order is part of the engine's
// behaviour: the search's node count depends on it, so each loop below keeps
// the order its comment names.
#include "board/movegen.h"

#include "board/attacks.h"
#include "board/makemove.h"
#include "platform/check.h"

namespace {

constexpr U32 PawnPush = PawnFlag;
constexpr U32 PawnDoublePush = PawnFlag | DoublePushFlag;
constexpr U32 PawnCapture = PawnFlag | CaptureFlag;
constexpr U32 EnPassantCapture = PawnFlag | CaptureFlag | EnPassantFlag;

constexpr U64 Rank1 = 0xFFULL;
constexpr U64 Rank8 = 0xFFULL << 56;
constexpr U64 FileA = 0x0101010101010101ULL;
constexpr U64 FileH = FileA << 7;

// One ply's list with its end held in a local while a generator
// appends (a store of a move could otherwise overwrite the end in
// list.first as far as the compiler knows, so it would be read back for
// every move); finish writes the end back. Moves are appended without
// touching their score slots. Callers leave room for a whole position's
// moves before they generate (the search's hasMoveListRoom), so a full list
// is a fault: debug builds stop at it, others drop the move rather than
// write past the list.
struct ListWriter {
    MoveStack& list;
    int ply;
    std::int32_t end;
    ListWriter(MoveStack& l, int p) : list(l), ply(p), end(l.first[p + 1]) {}
    void push(Move m) {
        ZARN_ASSERT(end < MoveListSlots);
        if (end >= MoveListSlots) return;
        list.entry[end++].move = m;
    }
    void finish() const { list.first[ply + 1] = end; }
};

inline void addMove(ListWriter& out, Square from, Square to, U32 flags) { out.push(makeMoveWord(from, to, flags)); }

// A pawn move; onto the last rank it becomes the promotion set: queen,
// knight, rook and, when asked for, bishop (in that order).
inline void addPawnMove(ListWriter& out, Square from, Square to, U32 flags, Promotions promotions) {
    if (rankOf(to) != 0 && rankOf(to) != 7) {
        addMove(out, from, to, flags);
        return;
    }
    const U32 promo = flags | PromotionFlag;
    addMove(out, from, to, promo | promotionBits(Queen));
    addMove(out, from, to, promo | promotionBits(Knight));
    addMove(out, from, to, promo | promotionBits(Rook));
    if (promotions == Promotions::All) addMove(out, from, to, promo | promotionBits(Bishop));
}

// The same rule for generators that append a move at a time.
inline void pushMove(MoveStack& list, int ply, Move m) {
    std::int32_t& end = list.first[ply + 1];
    ZARN_ASSERT(end < MoveListSlots);
    if (end >= MoveListSlots) return;
    list.entry[end++].move = m;
}

inline void addMove(MoveStack& list, int ply, Square from, Square to, U32 flags) { pushMove(list, ply, makeMoveWord(from, to, flags)); }

inline void addPawnMove(MoveStack& list, int ply, Square from, Square to, U32 flags, Promotions promotions) {
    ListWriter out(list, ply);
    addPawnMove(out, from, to, flags, promotions);
    out.finish();
}

// The directions a slider moves along: bishops 4..7, rooks 0..3, queens all.
struct DirectionRange {
    int first, last;
};
constexpr DirectionRange directionsOf(int type) {
    return type == Bishop ? DirectionRange{4, 7} : type == Rook ? DirectionRange{0, 3} : DirectionRange{0, 7};
}
constexpr int sliderTypes[3] = {Bishop, Rook, Queen};

// Short, then long: the right held and the squares the king and the rook
// cross empty. Attacks are make's test.
void castlingMoves(const Position& pos, MoveStack& list, int ply) {
    const int s = pos.side;
    const Square king = pos.kingSquare[s];
    const int shortRight = s == White ? WhiteShort : BlackShort;
    const int longRight = s == White ? WhiteLong : BlackLong;
    const Square base = s == White ? 0 : 56;
    if ((pos.castling & shortRight) && !(pos.occupied & pos.castlePath[s][0].mustBeEmpty))
        addMove(list, ply, king, base + 6, ShortCastleFlag);
    if ((pos.castling & longRight) && !(pos.occupied & pos.castlePath[s][1].mustBeEmpty))
        addMove(list, ply, king, base + 2, LongCastleFlag);
}

// ---------------------------------------------------------------- captures

// Captures by knights, bishops, rooks, queens and the king (in that order,
// pieces and targets lowest square first) of the squares in `victims`.
void pieceCaptures(const Position& pos, MoveStack& list, int ply, U64 victims) {
    const int s = pos.side;
    for (U64 b = pos.pieces[s][Knight]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        for (U64 t = knightAttacks[from] & victims; t; t = clearLowest(t))
            addMove(list, ply, from, lowestSquare(t), CaptureFlag);
    }
    for (int type : sliderTypes) {
        const DirectionRange dirs = directionsOf(type);
        for (U64 b = pos.pieces[s][type]; b; b = clearLowest(b)) {
            const Square from = lowestSquare(b);
            U64 reach = 0;
            for (int d = dirs.first; d <= dirs.last; ++d) reach |= bitOf[pos.neighbour[from][d]];
            for (U64 t = reach & victims; t; t = clearLowest(t))
                addMove(list, ply, from, lowestSquare(t), CaptureFlag);
        }
    }
    const Square king = pos.kingSquare[s];
    for (U64 t = kingAttacks[king] & victims; t; t = clearLowest(t))
        addMove(list, ply, king, lowestSquare(t), CaptureFlag);
}

// Promotions (pushes and captures) of the pawns on the seventh rank, the
// other pawns' captures of `victims`, then en-passant captures.
void pawnCaptures(const Position& pos, MoveStack& list, int ply, U64 victims, Promotions promotions) {
    const int s = pos.side, x = pos.xside;
    const U64 pawns = pos.pieces[s][Pawn];
    const U64 enemies = pos.colourOcc[x];
    if (s == White) {
        const U64 seventh = Rank8 >> 8;
        for (U64 b = pawns & seventh; b; b = clearLowest(b)) {
            const Square from = lowestSquare(b);
            if (pos.board[from + 8] == Empty) addPawnMove(list, ply, from, from + 8, PawnPush, promotions);
            if (fileOf(from) != 0 && (enemies & bitOf[from + 7])) addPawnMove(list, ply, from, from + 7, PawnCapture, promotions);
            if (fileOf(from) != 7 && (enemies & bitOf[from + 9])) addPawnMove(list, ply, from, from + 9, PawnCapture, promotions);
        }
        const U64 rest = pawns & ~seventh;
        for (U64 t = ((rest & ~FileA) << 7) & victims; t; t = clearLowest(t)) {
            const Square to = lowestSquare(t);
            addMove(list, ply, to - 7, to, PawnCapture);
        }
        for (U64 t = ((rest & ~FileH) << 9) & victims; t; t = clearLowest(t)) {
            const Square to = lowestSquare(t);
            addMove(list, ply, to - 9, to, PawnCapture);
        }
        const int ep = pos.epSquare;
        if (ep >= 0) {
            if (fileOf(ep) != 7 && pos.board[ep - 7] == makeCode(White, Pawn))
                addMove(list, ply, ep - 7, ep, EnPassantCapture);
            if (fileOf(ep) != 0 && pos.board[ep - 9] == makeCode(White, Pawn))
                addMove(list, ply, ep - 9, ep, EnPassantCapture);
        }
    } else {
        const U64 second = Rank1 << 8;
        for (U64 b = pawns & second; b; b = clearLowest(b)) {
            const Square from = lowestSquare(b);
            if (pos.board[from - 8] == Empty) addPawnMove(list, ply, from, from - 8, PawnPush, promotions);
            if (fileOf(from) != 0 && (enemies & bitOf[from - 9])) addPawnMove(list, ply, from, from - 9, PawnCapture, promotions);
            if (fileOf(from) != 7 && (enemies & bitOf[from - 7])) addPawnMove(list, ply, from, from - 7, PawnCapture, promotions);
        }
        const U64 rest = pawns & ~second;
        for (U64 t = ((rest & ~FileA) >> 9) & victims; t; t = clearLowest(t)) {
            const Square to = lowestSquare(t);
            addMove(list, ply, to + 9, to, PawnCapture);
        }
        for (U64 t = ((rest & ~FileH) >> 7) & victims; t; t = clearLowest(t)) {
            const Square to = lowestSquare(t);
            addMove(list, ply, to + 7, to, PawnCapture);
        }
        const int ep = pos.epSquare;
        if (ep >= 0) {
            if (fileOf(ep) != 7 && pos.board[ep + 9] == makeCode(Black, Pawn))
                addMove(list, ply, ep + 9, ep, EnPassantCapture);
            if (fileOf(ep) != 0 && pos.board[ep + 7] == makeCode(Black, Pawn))
                addMove(list, ply, ep + 7, ep, EnPassantCapture);
        }
    }
}

// ------------------------------------------------------------------ checks

// Appends the piece moves from `from` to each square of `targets`, lowest
// first; a target holding a piece gets the capture flag.
inline void pushTargets(const Position& pos, MoveStack& list, int ply, Square from, U64 targets) {
    for (; targets; targets = clearLowest(targets)) {
        const Square to = lowestSquare(targets);
        pushMove(list, ply, makeMoveWord(from, to, pos.board[to] != Empty ? CaptureFlag : 0));
    }
}

// Checking moves. Quiet-only (genQuietChecks) or with captures of enemy
// pawns (genChecks). Promotions, castling and en passant are never produced.
template <bool WithPawnCaptures>
void checkingMoves(const Position& pos, MoveStack& list, int ply) {
    clearPlyList(list, ply);
    const int s = pos.side, x = pos.xside;
    const Square k = pos.kingSquare[x];
    const U64 empty = ~pos.occupied;
    const U64 enemyPawns = pos.pieces[x][Pawn];
    const U64 allowed = WithPawnCaptures ? (empty | enemyPawns) : empty;
    U64 discoverers = 0;

    // Discovered checks: an own piece that alone shields the enemy king from
    // an own slider on the same line. Every move it makes off the line checks.
    constexpr int lineOrder[8] = {4, 5, 6, 7, 0, 1, 2, 3};
    for (int d : lineOrder) {
        const Square p = pos.neighbour[k][d];
        if (!isColour(pos.board[p], s) || !slidesAlong(pos.board[pos.neighbour[p][d]], s, d)) continue;
        discoverers |= bitOf[p];
        switch (typeOf(pos.board[p])) {
        case Knight:
            pushTargets(pos, list, ply, p, knightAttacks[p] & allowed);
            break;
        case Bishop:
        case Rook:
        case Queen: {
            const DirectionRange dirs = directionsOf(typeOf(pos.board[p]));
            U64 targets = slideQuietTargets(pos, p, dirs.first, dirs.last);
            if (WithPawnCaptures) targets |= slideAttacks(pos, p, dirs.first, dirs.last) & enemyPawns;
            pushTargets(pos, list, ply, p, targets);
            break;
        }
        case King: {
            const int toK = directionTo[p][k];
            const U64 line = bitOf[step[p][toK]] | bitOf[step[p][toK ^ 1]];
            U64 targets = kingAttacks[p] & empty & ~line;
            if (WithPawnCaptures) targets |= kingAttacks[p] & enemyPawns;
            pushTargets(pos, list, ply, p, targets);
            break;
        }
        case Pawn: {
            const int lastRank = s == White ? 7 : 0;
            // A push along the file keeps the line closed; a pawn on its last
            // rank (bad set-up) has no moves.
            if (d < 2 || rankOf(p) == lastRank) break;
            const int up = s == White ? 8 : -8;
            if (WithPawnCaptures) {
                // toward the a-file, then toward the h-file
                const int towardA = s == White ? 7 : -9;
                const int towardH = s == White ? 9 : -7;
                if (fileOf(p) != 0 && (enemyPawns & bitOf[p + towardA]))
                    pushMove(list, ply, makeMoveWord(p, p + towardA, PawnCapture));
                if (fileOf(p) != 7 && (enemyPawns & bitOf[p + towardH]))
                    pushMove(list, ply, makeMoveWord(p, p + towardH, PawnCapture));
            }
            const Square one = p + up;
            const int startRank = s == White ? 1 : 6;
            if (rankOf(one) != lastRank && pos.board[one] == Empty) {
                pushMove(list, ply, makeMoveWord(p, one, PawnPush));
                if (rankOf(p) == startRank && pos.board[one + up] == Empty)
                    pushMove(list, ply, makeMoveWord(p, one + up, PawnDoublePush));
            }
            break;
        }
        default:
            break;
        }
    }

    // Direct checks by pieces: knights, bishops, rooks, queens.
    const U64 kingKnightSquares = knightAttacks[k];
    for (U64 b = pos.pieces[s][Knight] & ~discoverers; b; b = clearLowest(b)) {
        const Square p = lowestSquare(b);
        pushTargets(pos, list, ply, p, allowed & knightAttacks[p] & kingKnightSquares);
    }
    auto linesToKing = [&](int first, int last) {
        U64 c = 0;
        for (int d = first; d <= last; ++d) {
            const int n = pos.neighbour[k][d];
            c |= ray[k][d] & ray[n][d ^ 1];
            if (WithPawnCaptures) c |= bitOf[n];
        }
        return c & allowed;
    };
    for (int type : sliderTypes) {
        U64 pieces = pos.pieces[s][type] & ~discoverers;
        if (!pieces) continue;
        const DirectionRange dirs = directionsOf(type);
        const U64 checkSquares = linesToKing(dirs.first, dirs.last);
        for (; pieces; pieces = clearLowest(pieces)) {
            const Square p = lowestSquare(pieces);
            pushTargets(pos, list, ply, p, checkSquares & slideAttacks(pos, p, dirs.first, dirs.last));
        }
    }

    // Direct checks by pawns. A pawn checks from the square diagonally in
    // front of the king, so pawns can reach those squares only when the king
    // stands on the fourth rank or beyond (from the mover's side).
    const int kf = fileOf(k);
    const int kRel = s == White ? rankOf(k) : 7 - rankOf(k);
    if (kRel < 3) return;
    const int fwd = s == White ? 8 : -8;  // pawn step of the side to move
    const PieceCode ownPawn = makeCode(s, Pawn);
    // The two checking squares, toward the a-file (file - 1) and the h-file.
    const Square checkA = k - fwd - 1;
    const Square checkH = k - fwd + 1;
    if (WithPawnCaptures) {
        if (kf >= 1 && pos.board[checkA] == makeCode(x, Pawn)) {
            if (kf >= 2 && pos.board[checkA - fwd - 1] == ownPawn)
                pushMove(list, ply, makeMoveWord(checkA - fwd - 1, checkA, PawnCapture));
            if (pos.board[checkA - fwd + 1] == ownPawn)
                pushMove(list, ply, makeMoveWord(checkA - fwd + 1, checkA, PawnCapture));
        }
        if (kf <= 6 && pos.board[checkH] == makeCode(x, Pawn)) {
            if (pos.board[checkH - fwd - 1] == ownPawn)
                pushMove(list, ply, makeMoveWord(checkH - fwd - 1, checkH, PawnCapture));
            if (kf <= 5 && pos.board[checkH - fwd + 1] == ownPawn)
                pushMove(list, ply, makeMoveWord(checkH - fwd + 1, checkH, PawnCapture));
        }
    }
    if (kf >= 1 && pos.board[checkA] == Empty && pos.board[checkA - fwd] == ownPawn)
        pushMove(list, ply, makeMoveWord(checkA - fwd, checkA, PawnPush));
    if (kf <= 6 && pos.board[checkH] == Empty && pos.board[checkH - fwd] == ownPawn)
        pushMove(list, ply, makeMoveWord(checkH - fwd, checkH, PawnPush));
    if (kRel == 4) {
        if (kf >= 1 && pos.board[checkA] == Empty && pos.board[checkA - fwd] == Empty &&
            pos.board[checkA - 2 * fwd] == ownPawn)
            pushMove(list, ply, makeMoveWord(checkA - 2 * fwd, checkA, PawnDoublePush));
        if (kf <= 6 && pos.board[checkH] == Empty && pos.board[checkH - fwd] == Empty &&
            pos.board[checkH - 2 * fwd] == ownPawn)
            pushMove(list, ply, makeMoveWord(checkH - 2 * fwd, checkH, PawnDoublePush));
    }
}

// ---------------------------------------------------------------- evasions

// Whether the king of the side to move, stepping from K to the adjacent
// square t, would stand attacked by colour x there. Sliders behind K on the
// line from t through K count: the king no longer shields them.
bool kingDestinationAttacked(const Position& pos, Square t, Square K, int x) {
    if (pawnAttackSources[x][t] & pos.pieces[x][Pawn]) return true;
    if (knightAttacks[t] & pos.pieces[x][Knight]) return true;
    if (kingAttacks[t] & pos.pieces[x][King]) return true;
    const bool occupied = pos.board[t] != Empty;
    for (int d = 0; d < 8; ++d) {
        // neighbour rows are exact only for occupied squares
        const int n = occupied ? pos.neighbour[t][d] : nearestAlong(pos, t, d);
        if (slidesAlong(pos.board[n], x, d)) return true;
    }
    const int through = directionTo[t][K];
    return slidesAlong(pos.board[pos.neighbour[K][through]], x, through);
}

}  // namespace

// ------------------------------------------------------------------- genAll

void genAll(const Position& pos, MoveStack& list, int ply, Promotions promotions) {
    clearPlyList(list, ply);
    ListWriter out(list, ply);
    const int s = pos.side, x = pos.xside;
    const PieceCode* board = pos.board;
    for (U64 own = pos.colourOcc[s]; own;) {
        const Square from = highestSquare(own);
        own ^= bitOf[from];
        const int type = typeOf(board[from]);
        switch (type) {
        case Pawn: {
            const int r = rankOf(from), f = fileOf(from);
            if (s == White) {
                if (r == 7) break;  // a pawn on its last rank (bad set-up) has no moves
                if (f != 0 && isColour(board[from + 7], x)) addPawnMove(out, from, from + 7, PawnCapture, promotions);
                if (f != 7 && isColour(board[from + 9], x)) addPawnMove(out, from, from + 9, PawnCapture, promotions);
                if (board[from + 8] == Empty) {
                    addPawnMove(out, from, from + 8, PawnPush, promotions);
                    if (r == 1 && board[from + 16] == Empty) addMove(out, from, from + 16, PawnDoublePush);
                }
            } else {
                if (r == 0) break;
                if (f != 0 && isColour(board[from - 9], x)) addPawnMove(out, from, from - 9, PawnCapture, promotions);
                if (f != 7 && isColour(board[from - 7], x)) addPawnMove(out, from, from - 7, PawnCapture, promotions);
                if (board[from - 8] == Empty) {
                    addPawnMove(out, from, from - 8, PawnPush, promotions);
                    if (r == 6 && board[from - 16] == Empty) addMove(out, from, from - 16, PawnDoublePush);
                }
            }
            break;
        }
        case Knight:
            for (const int* t = knightTargets[from]; *t >= 0; ++t) {
                if (board[*t] == Empty)
                    addMove(out, from, *t, 0);
                else if (isColour(board[*t], x))
                    addMove(out, from, *t, CaptureFlag);
            }
            break;
        case Bishop:
        case Rook:
        case Queen: {
            const DirectionRange dirs = directionsOf(type);
            for (int d = dirs.first; d <= dirs.last; ++d) {
                int to = step[from][d];
                for (; to != NoSquare && board[to] == Empty; to = step[to][d]) addMove(out, from, to, 0);
                if (to != NoSquare && isColour(board[to], x)) addMove(out, from, to, CaptureFlag);
            }
            break;
        }
        case King:
            for (int d = 0; d < 8; ++d) {
                const int to = step[from][d];
                if (to == NoSquare) continue;
                if (board[to] == Empty)
                    addMove(out, from, to, 0);
                else if (isColour(board[to], x))
                    addMove(out, from, to, CaptureFlag);
            }
            break;
        default:
            break;
        }
    }
    out.finish();
    castlingMoves(pos, list, ply);
    const int ep = pos.epSquare;
    if (ep >= 0) {
        if (s == White) {
            if (fileOf(ep) != 0 && board[ep - 9] == makeCode(White, Pawn)) addMove(list, ply, ep - 9, ep, EnPassantCapture);
            if (fileOf(ep) != 7 && board[ep - 7] == makeCode(White, Pawn)) addMove(list, ply, ep - 7, ep, EnPassantCapture);
        } else {
            if (fileOf(ep) != 0 && board[ep + 7] == makeCode(Black, Pawn)) addMove(list, ply, ep + 7, ep, EnPassantCapture);
            if (fileOf(ep) != 7 && board[ep + 9] == makeCode(Black, Pawn)) addMove(list, ply, ep + 9, ep, EnPassantCapture);
        }
    }
}

// ----------------------------------------------------------------- genQuiet

void genQuiet(const Position& pos, MoveStack& list, int ply) {
    clearPlyList(list, ply);
    const int s = pos.side;
    const U64 empty = ~pos.occupied;
    castlingMoves(pos, list, ply);

    // Pushes that do not promote, by target square; a double push comes
    // just before the single push onto its middle square.
    if (s == White) {
        for (U64 t = (pos.pieces[White][Pawn] << 8) & empty & ~Rank8; t; t = clearLowest(t)) {
            const Square to = lowestSquare(t);
            if (rankOf(to) == 2 && pos.board[to + 8] == Empty)
                pushMove(list, ply, makeMoveWord(to - 8, to + 8, PawnDoublePush));
            pushMove(list, ply, makeMoveWord(to - 8, to, PawnPush));
        }
    } else {
        for (U64 t = (pos.pieces[Black][Pawn] >> 8) & empty & ~Rank1; t; t = clearLowest(t)) {
            const Square to = lowestSquare(t);
            if (rankOf(to) == 5 && pos.board[to - 8] == Empty)
                pushMove(list, ply, makeMoveWord(to + 8, to - 8, PawnDoublePush));
            pushMove(list, ply, makeMoveWord(to + 8, to, PawnPush));
        }
    }

    for (U64 b = pos.pieces[s][Knight]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, knightAttacks[from] & empty);
    }
    for (U64 b = pos.pieces[s][Queen]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, slideQuietTargets(pos, from, 0, 7));
    }
    for (U64 b = pos.pieces[s][Bishop]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, slideQuietTargets(pos, from, 4, 7));
    }
    for (U64 b = pos.pieces[s][Rook]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, slideQuietTargets(pos, from, 0, 3));
    }
    const Square king = pos.kingSquare[s];
    pushTargets(pos, list, ply, king, kingAttacks[king] & empty);
}

// -------------------------------------------------------- capture generators

void genCaptures(const Position& pos, MoveStack& list, int ply, Promotions promotions) {
    clearPlyList(list, ply);
    const U64 enemies = pos.colourOcc[pos.xside];
    pieceCaptures(pos, list, ply, enemies);
    pawnCaptures(pos, list, ply, enemies, promotions);
}

void genPieceCaptures(const Position& pos, MoveStack& list, int ply, Promotions promotions) {
    clearPlyList(list, ply);
    const U64 enemyPieces = pos.colourOcc[pos.xside] & ~pos.pieces[pos.xside][Pawn];
    pieceCaptures(pos, list, ply, enemyPieces);
    pawnCaptures(pos, list, ply, enemyPieces, promotions);
}

// ---------------------------------------------------------- check generators

void genQuietChecks(const Position& pos, MoveStack& list, int ply) { checkingMoves<false>(pos, list, ply); }

void genChecks(const Position& pos, MoveStack& list, int ply) { checkingMoves<true>(pos, list, ply); }

// ----------------------------------------------------------------- evasions

void genEvasions(const Position& pos, MoveStack& list, int ply, Promotions promotions) {
    const U32 state = U32(pos.checkers[pos.historyPly]);
    if (!inCheckState(int(state))) {  // misuse: answer with every move instead
        genAll(pos, list, ply, promotions);
        return;
    }
    clearPlyList(list, ply);
    const int s = pos.side, x = pos.xside;
    const Square c = Square(state & 63);
    const Square K = pos.kingSquare[s];
    const int checkerType = typeOf(pos.board[c]);
    const bool slidingChecker = checkerType == Bishop || checkerType == Rook || checkerType == Queen;

    // 1. King moves, each tested for attacks on its destination.
    U64 targets = kingAttacks[K] & ~pos.colourOcc[s];
    if (slidingChecker) targets &= ~ray[c][directionTo[c][K]];
    for (; targets; targets = clearLowest(targets)) {
        const Square t = lowestSquare(targets);
        if (kingDestinationAttacked(pos, t, K, x)) continue;
        pushMove(list, ply, makeMoveWord(K, t, pos.board[t] != Empty ? CaptureFlag : 0));
    }
    if (state & DoubleCheckBit) return;  // only the king can answer two checkers

    // 2. Pawn captures of the checker.
    const bool lastRank = rankOf(c) == (s == White ? 7 : 0);
    for (U64 b = pawnAttackSources[s][c] & pos.pieces[s][Pawn]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        if (lastRank)
            addPawnMove(list, ply, from, c, PawnCapture, promotions);
        else
            pushMove(list, ply, makeMoveWord(from, c, PawnCapture));
    }

    // 3. En passant, when the checker is the pawn that just made a double push.
    const int ep = pos.epSquare;
    if (ep >= 0 && ep == (s == White ? c + 8 : c - 8)) {
        const PieceCode ownPawn = makeCode(s, Pawn);
        if (s == White) {
            if (fileOf(ep) != 0 && pos.board[ep - 9] == ownPawn) pushMove(list, ply, makeMoveWord(ep - 9, ep, EnPassantCapture));
            if (fileOf(ep) != 7 && pos.board[ep - 7] == ownPawn) pushMove(list, ply, makeMoveWord(ep - 7, ep, EnPassantCapture));
        } else {
            if (fileOf(ep) != 0 && pos.board[ep + 7] == ownPawn) pushMove(list, ply, makeMoveWord(ep + 7, ep, EnPassantCapture));
            if (fileOf(ep) != 7 && pos.board[ep + 9] == ownPawn) pushMove(list, ply, makeMoveWord(ep + 9, ep, EnPassantCapture));
        }
    }

    // 4. Pawn blocks on the squares strictly between a sliding checker and K.
    U64 between = 0;
    if (slidingChecker) {
        const int d = directionTo[c][K];
        between = ray[c][d] & ray[K][d ^ 1];
        const U64 pawns = pos.pieces[s][Pawn];
        const U64 empty = ~pos.occupied;
        if (s == White) {
            for (U64 t = (pawns << 8) & between; t; t = clearLowest(t)) {
                const Square to = lowestSquare(t);
                addPawnMove(list, ply, to - 8, to, PawnPush, promotions);
            }
            const U64 passed = (pawns & (Rank1 << 8)) << 8 & empty;
            for (U64 t = (passed << 8) & between; t; t = clearLowest(t)) {
                const Square to = lowestSquare(t);
                pushMove(list, ply, makeMoveWord(to - 16, to, PawnDoublePush));
            }
        } else {
            for (U64 t = (pawns >> 8) & between; t; t = clearLowest(t)) {
                const Square to = lowestSquare(t);
                addPawnMove(list, ply, to + 8, to, PawnPush, promotions);
            }
            const U64 passed = (pawns & (Rank8 >> 8)) >> 8 & empty;
            for (U64 t = (passed >> 8) & between; t; t = clearLowest(t)) {
                const Square to = lowestSquare(t);
                pushMove(list, ply, makeMoveWord(to + 16, to, PawnDoublePush));
            }
        }
    }

    // 5. Pieces that capture the checker or block: knights, then the
    // diagonal movers, then the orthogonal movers (a queen comes twice).
    const U64 aims = between | bitOf[c];
    for (U64 b = pos.pieces[s][Knight]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, knightAttacks[from] & aims);
    }
    for (U64 b = pos.pieces[s][Bishop] | pos.pieces[s][Queen]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, slideAttacks(pos, from, 4, 7) & aims);
    }
    for (U64 b = pos.pieces[s][Rook] | pos.pieces[s][Queen]; b; b = clearLowest(b)) {
        const Square from = lowestSquare(b);
        pushTargets(pos, list, ply, from, slideAttacks(pos, from, 0, 3) & aims);
    }
}

void genAllOrEvasions(const Position& pos, MoveStack& list, int ply, Promotions promotions) {
    if (inCheck(pos))
        genEvasions(pos, list, ply, promotions);
    else
        genAll(pos, list, ply, promotions);
}

// -------------------------------------------------------------- moveIsValid

bool moveIsValid(const Position& pos, Move move) {
    const int s = pos.side;
    const Square from = fromSquare(move), to = toSquare(move);
    const Square king = pos.kingSquare[s];
    if (isCastling(move)) {
        // from may equal to: a king already on its castling square.
        const int side = (move & ShortCastleFlag) ? 0 : 1;
        const int right = castlingRight(s, side);
        const CastlingPath& path = pos.castlePath[s][side];
        return from == king && to == path.kingTo && (pos.castling & right) && !(pos.occupied & path.mustBeEmpty);
    }
    if (move == NullMove) return false;
    const PieceCode piece = pos.board[from];
    if (!isColour(piece, s) || pos.board[to] != Empty) return false;  // quiet moves only
    switch (typeOf(piece)) {
    case Bishop:
    case Rook:
    case Queen: {
        const int d = directionTo[from][to];
        if (d < 0) return false;
        if (typeOf(piece) == Bishop && d < 4) return false;
        if (typeOf(piece) == Rook && d >= 4) return false;
        return (ray[from][d] & ray[to][d ^ 1] & pos.occupied) == 0;
    }
    case Knight:
        return (knightAttacks[from] & bitOf[to]) != 0;
    case King:
        return chebyshevDistance(from, to) == 1;
    case Pawn:
        if (s == White) {
            if (to == from + 8) return rankOf(from) != 6;
            return to == from + 16 && rankOf(from) == 1 && pos.board[from + 8] == Empty;
        }
        if (to == from - 8) return rankOf(from) != 1;
        return to == from - 16 && rankOf(from) == 6 && pos.board[from - 8] == Empty;
    default:
        return false;
    }
}

bool listHasLegalMove(Position& pos, const MoveStack& list, int first, int end) {
    for (int i = first; i < end; ++i) {
        if (makeMove(pos, list.entry[i].move)) {
            unmakeMove(pos);
            return true;
        }
    }
    return false;
}
