// SPDX-License-Identifier: GPL-3.0-or-later
#include "eval/pawns.h"

#include <bit>
#include <cstdlib>

#include "board/attacks.h"
#include "eval/endgame.h"

namespace {

// King distances (Chebyshev) between two squares, by table: read for every
// advanced passer on every evaluation.
struct DistanceTable {
    std::int8_t of[64][64];
};
constexpr DistanceTable buildDistanceTable() {
    DistanceTable t{};
    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b) t.of[a][b] = std::int8_t(chebyshevDistance(a, b));
    return t;
}
constexpr DistanceTable kingDistance = buildDistanceTable();

// Masks over the rank bits of one pawnFiles byte, seen by colour us.
// Ranks strictly ahead of rank r:
constexpr unsigned ranksAhead(int us, int r) {
    return us == White ? (0xFFu << (r + 1)) & 0xFFu : (1u << r) - 1;
}
// Rank r and the ranks behind it:
constexpr unsigned ranksAtOrBehind(int us, int r) { return 0xFFu & ~ranksAhead(us, r); }
// The single rank k steps ahead of rank r, 0 when that is off the board:
constexpr unsigned rankStepsAhead(int us, int r, int k) {
    const int t = us == White ? r + k : r - k;
    return t >= 0 && t <= 7 ? 1u << t : 0;
}

// Structure terms of one colour, in that colour's favour (positive is good).
struct SideStructure {
    std::int32_t mg = 0;
    std::int32_t eg = 0;
    std::uint8_t passedFiles = 0;
    std::uint8_t fileMask = 0;
    std::int16_t scale = 0;
};

template <int Us>
SideStructure scorePawnStructure(const Position& pos) {
    constexpr int Them = Us ^ 1;
    const std::uint8_t* own = pos.pawnFiles[Us];     // slot f + 1 is file f
    const std::uint8_t* enemy = pos.pawnFiles[Them];
    SideStructure side;
    int count = 0, lowestFile = 7, highestFile = 0;

    for (U64 pawns = pos.pieces[Us][Pawn]; pawns; ) {
        const Square s = highestSquare(pawns);
        pawns ^= bitOf[s];
        const int f = fileOf(s), rank = rankOf(s), r = relativeRank(Us, rank);
        const Square rel = Us == White ? s : s ^ 56;
        side.mg += pawnSquareMg[rel];
        side.eg += pawnSquareEg[rel];
        side.fileMask |= std::uint8_t(1u << f);
        ++count;
        if (f < lowestFile) lowestFile = f;
        if (f > highestFile) highestFile = f;

        const unsigned ahead = ranksAhead(Us, rank);
        const unsigned behind = ranksAtOrBehind(Us, rank);
        const bool open = ((own[f + 1] | enemy[f + 1]) & ahead) == 0;
        const unsigned ownAdjacent = own[f] | own[f + 2];
        const unsigned enemyAdjacent = enemy[f] | enemy[f + 2];

        if (ownAdjacent == 0) {
            side.eg += IsolatedEg;
            side.mg += open ? IsolatedOpenMg : IsolatedClosedMg;
        } else if ((ownAdjacent & behind) == 0) {
            // No neighbour can come up to support it; an enemy pawn that
            // guards its stop square (two ranks ahead on a neighbouring file)
            // holds it back, and so does one three ranks ahead unless an own
            // pawn one rank ahead can cover the advance.
            bool backward = false;
            if (enemyAdjacent & rankStepsAhead(Us, rank, 2))
                backward = true;
            else if (enemyAdjacent & rankStepsAhead(Us, rank, 3))
                backward = (ownAdjacent & rankStepsAhead(Us, rank, 1)) == 0;
            if (backward) {
                side.eg += BackwardEg;
                side.mg += open ? BackwardOpenMg : BackwardClosedMg;
            }
        }

        if (popCount(own[f + 1]) > 1) side.eg += DoubledEg;

        if (((enemy[f] | enemy[f + 1] | enemy[f + 2]) & ahead) == 0) {
            side.passedFiles |= std::uint8_t(1u << f);
            continue;
        }

        if (open) {
            const int supporters = popCount(own[f] & behind) + popCount(own[f + 2] & behind);
            const int sentries = popCount(enemy[f] & ahead) + popCount(enemy[f + 2] & ahead);
            if (supporters >= sentries) {
                side.mg += candidateMg[r];
                side.eg += candidateEg[r];
            }
        }
    }

    side.scale = std::int16_t(pawnScaleOf(count, count ? highestFile - lowestFile : 0));
    return side;
}

// Endgame terms of the path of a passed pawn on relative rank r >= 3 while the
// opponent has pieces: no own blocker, no enemy blocker, a safe path.
template <int Us>
std::int32_t passedPathTerms(const Position& pos, Square sq, int r) {
    constexpr int Them = Us ^ 1;
    const U64 path = ray[sq][Us == White ? North : South];
    std::int32_t eg = 0;
    if ((path & pos.colourOcc[Us]) == 0) eg += noOwnBlocker[r];
    if ((path & pos.colourOcc[Them]) == 0) eg += noEnemyBlocker[r];
    // The attack test is paid only for pawns two steps or less from
    // promotion; further back the path counts as safe.
    bool safe = true;
    if (r == 5 || r == 6)
        for (U64 b = path; b && safe; b = clearLowest(b)) {
            const Square x = lowestSquare(b);
            if (squareAttacked(pos, x, Them) && !squareAttacked(pos, x, Us)) safe = false;
        }
    if (safe) eg += safePath[r];
    return eg;
}

// Two passers on relative ranks 5 or 6 side by side, against a lone minor
// piece or rook whose king is outside both squares.
template <int Us>
std::int32_t connectedPassers(const Position& pos, const PawnEntry& entry, Square sq, int r) {
    constexpr int Them = Us ^ 1;
    const int f = fileOf(sq);
    if (f == 0 || (entry.passedFiles[Us] & (1u << (f - 1))) == 0) return 0;
    const unsigned left = pos.pawnFiles[Us][f];  // file f - 1
    int r2;
    if (left & (1u << (Us == White ? 6 : 1)))
        r2 = 6;
    else if (left & (1u << (Us == White ? 5 : 2)))
        r2 = 5;
    else
        return 0;
    const Square king = pos.kingSquare[Them];
    const int t = pos.side == Them ? 1 : 0;
    const Square partner = makeSquare(f - 1, Us == White ? r2 : 7 - r2);
    if (chebyshevDistance(king, sq) - t <= 7 - r) return 0;
    if (chebyshevDistance(king, partner) - t <= 7 - r2) return 0;
    if (pos.nonPawnMaterial[Them] == nonPawnValue[Rook]) return ConnectedVsRook;
    return r == r2 ? ConnectedVsMinorLevel : ConnectedVsMinorStaggered;
}

// What the race scan of one side learns from its passed pawns.
struct RaceScan {
    int value = RaceNone;     // moves of the fastest unstoppable passer
    Square racer = NoSquare;  // the pawn that promotes in that many moves
    int loose = RaceNone;     // smallest 7 - r of passers neither unstoppable nor caught
    Square firstCaught = NoSquare, lastCaught = NoSquare;
    int firstMoves = 0, lastMoves = 0;

    void unstoppable(Square sq, int moves) {
        if (moves < value) {
            value = moves;
            racer = sq;
        }
    }
    void caught(Square sq, int moves) {
        if (firstCaught == NoSquare) {
            firstCaught = sq;
            firstMoves = moves;
        }
        lastCaught = sq;
        lastMoves = moves;
    }
};

int fileDistance(Square a, int file) { return std::abs(fileOf(a) - file); }

// One passed pawn of a side whose opponent has only king and pawns.
template <int Us>
void scanRacer(const Position& pos, Square sq, int r, RaceScan& race) {
    constexpr int Them = Us ^ 1;
    const int t = pos.side == Them ? 1 : 0;  // the defender moves first
    const int u = pos.side == Us ? 1 : 0;    // the runner moves first
    const int f = fileOf(sq);
    const Square promotion = makeSquare(f, Us == White ? 7 : 0);
    const int blocker = pos.neighbour[sq][Us == White ? North : South];
    const bool free = blocker == NoSquare;
    const int doublePush = r == 1 ? 1 : 0;
    const int moves = (free ? 7 - r : 8 - r) - doublePush;
    const int blockedMoves = 8 - r - doublePush;

    const Square k = pos.kingSquare[Them], o = pos.kingSquare[Us];
    const int kRank = relativeRank(Us, rankOf(k));
    const int kPawn = chebyshevDistance(k, sq), kPromotion = chebyshevDistance(k, promotion);
    const int oPawn = chebyshevDistance(o, sq), oPromotion = chebyshevDistance(o, promotion);

    // Behind the pawn or outside its square: the king never catches it.
    if (kRank < r - t || kPawn > 7 - r + t) {
        race.unstoppable(sq, moves);
        return;
    }
    bool rookPawnHeld = false;
    if (fileDistance(o, f) <= fileDistance(k, f) && oPawn <= kPawn && oPromotion <= kPromotion) {
        // The own king is at least as near: it shepherds the pawn home.
        if (free) {
            race.unstoppable(sq, moves);
            return;
        }
        if (f == 0 || f == 7) {
            // A blocked rook pawn: the defender holds it when his king
            // reaches the square two files from the blocker at once.
            const Square aside = Square(blocker + (f == 0 ? 2 : -2));
            rookPawnHeld = chebyshevDistance(k, aside) - t <= 0;
        }
        if (!rookPawnHeld) {
            race.unstoppable(sq, blockedMoves);
            return;
        }
    } else if (fileDistance(o, f) - u <= fileDistance(k, f) && oPawn - u <= kPawn &&
               oPromotion - u <= kPromotion && std::abs(fileOf(o) - fileOf(k)) > 1) {
        // Escorted: with its move in hand the own king gets there first.
        race.unstoppable(sq, blockedMoves);
        return;
    }
    if (rookPawnHeld || (kRank >= r && kPawn <= 7 - r))
        race.caught(sq, moves);
    else if (7 - r < race.loose)
        race.loose = 7 - r;
}

// Pairs of caught passers, looked at once all passers of the side are known.
//
// Two caught passers far apart: the king stands in the square of each, but
// when their file distance (plus one when the runner has the move) exceeds
// the moves of the slower one, it cannot come back from one to the other in
// time. The runner pushes the pawn the king does not go for; one extra push
// of the other pawn is spent pulling the king over, so the race value is the
// slower pawn's moves + 1, and that pawn is the one that promotes.
//
// Two caught passers side by side (adjacent files, ranks at most one apart)
// protect each other: they promote eventually, slower than any real runner,
// hence the value 16, taken only when nothing faster was found.
template <int Us>
void finishRaceScan(const Position& pos, RaceScan& race) {
    if (race.firstCaught == NoSquare || race.firstCaught == race.lastCaught) return;
    const int u = pos.side == Us ? 1 : 0;
    const int files = std::abs(fileOf(race.firstCaught) - fileOf(race.lastCaught));
    const bool lastIsSlower = race.lastMoves >= race.firstMoves;
    const int slower = lastIsSlower ? race.lastMoves : race.firstMoves;
    if (files + u > slower) race.unstoppable(lastIsSlower ? race.lastCaught : race.firstCaught, slower + 1);
    if (race.value == RaceNone && files == 1 &&
        std::abs(rankOf(race.firstCaught) - rankOf(race.lastCaught)) <= 1) {
        race.value = RaceConnectedValue;
        race.racer = race.firstCaught;
    }
}

Square promotionSquare(Square pawn, int colour) {
    return makeSquare(fileOf(pawn), colour == White ? 7 : 0);
}

// The winner queens and the loser queens on the very next ply, with the
// winner to move: the winner's queen takes the new queen when it sees the
// loser's promotion square along an empty line (the two racing pawns have
// left their squares by then). When the loser's king can retake there the
// queens just come off: nothing. Without such a line both keep a queen and
// the winner is a tempo up: the small bonus.
std::int32_t queenRaceBonus(const Position& pos, int winner, Square winnerPawn, Square loserPawn) {
    const int loser = winner ^ 1;
    const Square ownQueen = promotionSquare(winnerPawn, winner);
    const Square newQueen = promotionSquare(loserPawn, loser);
    const int d = directionTo[ownQueen][newQueen];
    if (d < 0) return RaceTempoBonus;
    const U64 between = ray[ownQueen][d] & ray[newQueen][d ^ 1];
    const U64 others = pos.occupied & notBitOf[winnerPawn] & notBitOf[loserPawn];
    if (between & others) return RaceTempoBonus;
    const bool loserRetakes = (kingAttacks[newQueen] & pos.pieces[loser][King]) != 0 &&
                              (kingAttacks[newQueen] & pos.pieces[winner][King]) == 0;
    return loserRetakes ? 0 : RaceWinBonus;
}

// Race outcome, White's view, 1/64 centipawn.
//
// A side with race value v queens on its v-th move. Counting plies from now
// (the side to move plays ply 1), the side to move queens on ply 2v - 1 and
// the other side on ply 2v, so the earlier ply wins. A loose passer of the
// side not to move (caught only because the defender has the move) would
// queen first if ignored (loose < v of the side to move): the side to move
// must spend its move on it and its own queen comes two plies later.
//
// The winner gets the full bonus unless the loser queens on the very next
// ply; then queenRaceBonus decides between the full bonus, the tempo bonus
// and nothing.
std::int32_t raceOutcome(const Position& pos, const RaceScan (&race)[2]) {
    const int mover = pos.side, waiter = mover ^ 1;
    if (race[mover].value == RaceNone && race[waiter].value == RaceNone) return 0;
    constexpr int Never = 1 << 20;
    int moverPly = race[mover].value == RaceNone ? Never : 2 * race[mover].value - 1;
    const int waiterPly = race[waiter].value == RaceNone ? Never : 2 * race[waiter].value;
    if (moverPly != Never && race[waiter].loose < race[mover].value) moverPly += 2;
    const int winner = moverPly < waiterPly ? mover : waiter;
    const int loser = winner ^ 1;
    const int gap = std::abs(moverPly - waiterPly);
    const std::int32_t bonus =
        gap == 1 ? queenRaceBonus(pos, winner, race[winner].racer, race[loser].racer) : RaceWinBonus;
    return winner == White ? bonus : -bonus;
}

template <int Us>
void passedPawnsOfSide(const Position& pos, const PawnEntry& entry, EvalFrame& frame, RaceScan& race) {
    constexpr int Them = Us ^ 1;
    const int enemyPieces = pos.nonPawnMaterial[Them];
    const Square ownKing = pos.kingSquare[Us], enemyKing = pos.kingSquare[Them];
    std::int32_t mg = 0, eg = 0, sideToMove = 0;

    for (unsigned files = entry.passedFiles[Us]; files; ) {
        const int f = std::bit_width(files) - 1;
        files ^= 1u << f;
        const unsigned onFile = pos.pawnFiles[Us][f + 1];
        if (onFile == 0) continue;  // only with a 64-bit pawn key collision
        const int rank = Us == White ? std::bit_width(onFile) - 1 : std::countr_zero(onFile);
        const int r = relativeRank(Us, rank);
        const Square sq = makeSquare(f, rank);

        mg += passedMg[r];
        eg += passedEg[r];
        if (r >= 3) {
            if (enemyPieces) eg += passedPathTerms<Us>(pos, sq, r);
            const Square stop = Square(sq + (Us == White ? 8 : -8));
            eg += enemyKingDistance[r] * kingDistance.of[enemyKing][stop] -
                  ownKingDistance[r] * kingDistance.of[ownKing][stop];
        }
        if (r >= 5 && enemyPieces >= 1 && enemyPieces <= nonPawnValue[Rook])
            sideToMove += connectedPassers<Us>(pos, entry, sq, r);
        if (enemyPieces == 0 && race.value > 7 - r) scanRacer<Us>(pos, sq, r, race);
    }
    if (enemyPieces == 0) finishRaceScan<Us>(pos, race);

    eg += sideToMove;
    if (Us == White) {
        frame.mg += mg;
        frame.eg += eg;
        frame.sideToMoveEg += sideToMove;
    } else {
        frame.mg -= mg;
        frame.eg -= eg;
        frame.sideToMoveEg -= sideToMove;
    }
}

}  // namespace

PawnEntry& probePawnEntry(const Position& pos, int tableIndex) {
    static_assert((PawnTableCount & (PawnTableCount - 1)) == 0);
    static_assert((PawnTableEntries & (PawnTableEntries - 1)) == 0);
    PawnEntry* table = pawnTables[tableIndex & (PawnTableCount - 1)];
    PawnEntry& entry = table[pos.pawnKey & (PawnTableEntries - 1)];
    if (entry.pawnKey != pos.pawnKey) {
        // The shelter values belong to the old structure: mark them as not
        // computed (even when the slot looks cleared, so that no stale value
        // survives a key whose low half happens to be all ones).
        for (int i = 0; i < 3; ++i) entry.shelterWhite[i] = entry.shelterBlack[i] = 0xFFFF;
        entry.pawnKey = pos.pawnKey;
        evaluatePawnStructure(pos, entry);
    }
    return entry;
}

void evaluatePawnStructure(const Position& pos, PawnEntry& entry) {
    const SideStructure white = scorePawnStructure<White>(pos);
    const SideStructure black = scorePawnStructure<Black>(pos);
    entry.passedFiles[White] = white.passedFiles;
    entry.passedFiles[Black] = black.passedFiles;
    entry.pawnFileMask[White] = white.fileMask;
    entry.pawnFileMask[Black] = black.fileMask;
    entry.pawnScale[White] = white.scale;
    entry.pawnScale[Black] = black.scale;
    entry.pawnMg = white.mg - black.mg;
    entry.pawnEg = white.eg - black.eg;
}

void evaluatePassedPawns(const Position& pos, const PawnEntry& entry, EvalFrame& frame) {
    RaceScan race[2];
    passedPawnsOfSide<White>(pos, entry, frame, race[White]);
    passedPawnsOfSide<Black>(pos, entry, frame, race[Black]);
    frame.raceValue[White] = race[White].value;
    frame.raceValue[Black] = race[Black].value;
    const std::int32_t outcome = raceOutcome(pos, race);
    frame.eg += outcome;
    frame.sideToMoveEg += outcome;
}
