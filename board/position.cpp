// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up of a position from the start template or a FEN text, the full
// check-state computation, the consistency checker, the board copy and the
// text board print.
#include "board/position.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/attacks.h"
#include "platform/console_out.h"

namespace {

// Piece type and colour per square, 6 where the square is empty.
struct BoardTemplate {
    int type[64];
    int colour[64];
};

constexpr BoardTemplate startTemplate = [] {
    BoardTemplate t{};
    constexpr int backRank[8] = {Rook, Knight, Bishop, Queen, King, Bishop, Knight, Rook};
    for (int s = 0; s < 64; ++s) {
        int rank = rankOf(s);
        t.type[s] = rank == 0 || rank == 7 ? backRank[fileOf(s)] : rank == 1 || rank == 6 ? int(Pawn) : int(NoType);
        t.colour[s] = rank <= 1 ? int(White) : rank >= 6 ? int(Black) : int(NoColour);
    }
    return t;
}();

constexpr int homeRank[2] = {0, 7};

void rebuildCastleMask(Position& pos) {
    for (std::uint8_t& m : pos.castleMask) m = AllCastling;
    pos.castleMask[pos.kingSquare[White]] &= ~(WhiteShort | WhiteLong);
    pos.castleMask[pos.kingSquare[Black]] &= ~(BlackShort | BlackLong);
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side)
            if (pos.castleRookSquare[c][side] != -1) pos.castleMask[pos.castleRookSquare[c][side]] &= ~castlingRight(c, side);
}

// Castling rooks: on each side of the king the back-rank rook farthest from
// it. The scan runs upwards, so the first rook below the king and the last
// rook above it win.
void findCastleRooks(const BoardTemplate& tpl, const Square (&king)[2], int (&rook)[2][2]) {
    for (int c = 0; c < 2; ++c) rook[c][0] = rook[c][1] = -1;
    for (int s = 0; s < 64; ++s) {
        if (tpl.type[s] != Rook || rankOf(s) != homeRank[tpl.colour[s]]) continue;
        const int c = tpl.colour[s];
        if (s > king[c])
            rook[c][0] = s;
        else if (rook[c][1] == -1)
            rook[c][1] = s;
    }
}

// The squares of one rank from a to b, both included, in either order.
U64 rankSpan(Square a, Square b) {
    U64 span = 0;
    for (Square s = a < b ? a : b; s <= (a < b ? b : a); ++s) span |= bitOf[s];
    return span;
}

// A right can castle when its king stands on its back rank and its rook on
// the same rank on the right's side of the king.
bool castlingIsUsable(const BoardTemplate& tpl, Square king, int colour, int side, int rook) {
    if (rook < 0 || rankOf(king) != homeRank[colour] || rankOf(rook) != homeRank[colour]) return false;
    if (tpl.type[rook] != Rook || tpl.colour[rook] != colour) return false;
    return side == 0 ? rook > king : rook < king;
}

// Fills the castling paths from the rook squares; a right that cannot be
// used gets a path that is never empty.
void buildCastlePaths(Position& pos, const BoardTemplate& tpl) {
    for (int c = 0; c < 2; ++c) {
        for (int side = 0; side < 2; ++side) {
            CastlingPath& path = pos.castlePath[c][side];
            const Square king = pos.kingSquare[c], rook = pos.castleRookSquare[c][side];
            const Square base = makeSquare(0, homeRank[c]);
            const Square kingTo = base + (side == 0 ? 6 : 2), rookTo = base + (side == 0 ? 5 : 3);
            path.kingFrom = std::int8_t(king);
            path.kingTo = std::int8_t(kingTo);
            path.rookFrom = std::int8_t(rook);
            path.rookTo = std::int8_t(rookTo);
            if (!castlingIsUsable(tpl, king, c, side, rook)) {
                path.mustBeEmpty = ~U64(0);
                path.kingPasses = 0;
                continue;
            }
            path.mustBeEmpty = (rankSpan(king, kingTo) | rankSpan(rook, rookTo)) & ~(bitOf[king] | bitOf[rook]);
            path.kingPasses = rankSpan(king, kingTo) & ~(bitOf[king] | bitOf[kingTo]);
        }
    }
}

int setFromTemplate(Position& pos, const BoardTemplate& tpl) {
    pos.key = pos.pawnKey = sideKey;
    std::memset(pos.pawnFiles, 0, sizeof pos.pawnFiles);
    std::memset(pos.pieceCount, 0, sizeof pos.pieceCount);
    pos.pieceTotal = 0;
    pos.nonPawnMaterial[White] = pos.nonPawnMaterial[Black] = 0;
    pos.materialKey = 0;
    pos.occupied = 0;
    pos.colourOcc[White] = pos.colourOcc[Black] = 0;
    std::memset(pos.pieces, 0, sizeof pos.pieces);
    for (PieceCode& p : pos.board) p = Empty;
    pos.kingSquare[White] = pos.kingSquare[Black] = NoSquare;

    for (int s = 0; s < 64; ++s) {
        int t = tpl.type[s], c = tpl.colour[s];
        if (t == NoType) continue;
        pos.board[s] = makeCode(c, t);
        pos.key ^= pieceKeys[c][t][s];
        if (t == Pawn) {
            pos.pawnFiles[c][fileOf(s) + 1] |= std::uint8_t(1 << rankOf(s));
            pos.pawnKey ^= pieceKeys[c][t][s];
        } else if (t == King) {
            pos.kingSquare[c] = s;
        } else {
            pos.nonPawnMaterial[c] += nonPawnValue[t];
        }
        pos.pieceCount[c][t]++;
        pos.pieceTotal++;
        pos.materialKey = materialKeyPlus(pos.materialKey, materialKeyValue[c][t]);
        placePiece(pos, s, c, t);
    }

    int rook[2][2];
    findCastleRooks(tpl, pos.kingSquare, rook);
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side) pos.castleRookSquare[c][side] = std::int8_t(rook[c][side]);
    buildCastlePaths(pos, tpl);
    pos.chess960 = false;
    pos.side = White;
    pos.xside = Black;
    pos.castling = AllCastling;
    rebuildCastleMask(pos);
    pos.key ^= castleKeys[AllCastling];
    pos.epSquare = -1;
    pos.fifty = 0;
    pos.historyPly = 0;
    pos.checkers[0] = computeCheckers(pos);
    return pos.checkers[0];
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) ++p;
    return p;
}

// The most men of each type a side can have in a game: eight pawns, and
// the pieces of the start position plus promotions of all eight pawns.
// Beside the sixteen men a side starts with, these bounds keep every table
// sized by piece counts in range: the material table holds at most eight
// pawns a side, and the material balance (at most 9 queens and 6 rooks,
// 120 pawn units) fits the signed top byte of the material key.
constexpr int MaxMenOfType[6] = {8, 10, 10, 10, 9, 1};
constexpr int MaxMenOfColour = 16;

// Why a filled board cannot be played on, or null when it can: not one king
// per colour, a pawn on rank 1 or 8 (the move generators and make/unmake are
// not built for these), or more men than a game can reach.
const char* boardProblem(const BoardTemplate& tpl) {
    int count[2][6] = {};
    for (int s = 0; s < 64; ++s) {
        if (tpl.type[s] == NoType) continue;
        if (tpl.type[s] == Pawn && (rankOf(s) == 0 || rankOf(s) == 7)) return "a pawn on the first or last rank";
        count[tpl.colour[s]][tpl.type[s]]++;
    }
    for (int c = 0; c < 2; ++c) {
        if (count[c][King] != 1) return "not one king of each colour";
        int men = 0;
        for (int t = Pawn; t <= King; ++t) {
            if (count[c][t] > MaxMenOfType[t])
                return t == Pawn ? "more than eight pawns of one colour" : "more pieces of one kind than promotions give";
            men += count[c][t];
        }
        if (men > MaxMenOfColour) return "more than sixteen men of one colour";
    }
    return nullptr;
}

// Reads the board field into tpl. Returns the text after the field, or null
// when the field is unusable, with the reason in *reason: it does not fill
// exactly 64 squares, or the board could not be played on (boardProblem).
const char* readBoardField(const char* p, BoardTemplate& tpl, const char** reason) {
    for (int s = 0; s < 64; ++s) tpl.type[s] = tpl.colour[s] = NoType;
    *reason = "the board field does not fill 64 squares";
    int filled = 0;  // squares filled so far, in FEN order a8..h8, a7..h1
    for (; *p != '\0' && !isBlank(*p); ++p) {
        char c = *p;
        int colour = c >= 'B' && c <= 'R' ? White : c >= 'b' && c <= 'r' ? Black : NoColour;
        if (colour != NoColour) {
            if (filled >= 64) return nullptr;
            char upper = colour == White ? c : char(c - 'a' + 'A');
            int type = upper == 'N' ? Knight : upper == 'B' ? Bishop : upper == 'R' ? Rook
                     : upper == 'Q' ? Queen : upper == 'K' ? King : Pawn;
            int s = makeSquare(filled & 7, 7 - (filled >> 3));
            tpl.type[s] = type;
            tpl.colour[s] = colour;
            ++filled;
        } else if (c >= '1' && c <= '8') {
            filled += c - '0';
            if (filled > 64) return nullptr;
        } else if ((filled & 7) != 0) {
            break;  // a separator inside a rank ends the field
        }
    }
    if (filled != 64) return nullptr;
    *reason = boardProblem(tpl);
    return *reason ? nullptr : p;
}

int fileLetterIndex(char c) {
    if (c >= 'A' && c <= 'H') return c - 'A';
    if (c >= 'a' && c <= 'h') return c - 'a';
    return -1;
}

// What a castling field says: the rights and the rook each belongs to.
struct CastlingField {
    int rights;
    int rook[2][2];  // [colour][0 short, 1 long], -1 when none
    bool rookFiles;  // a file letter before any of K Q k q named a rook
    bool missingRook;  // a file letter named no rook of its colour
};

bool hasRookOn(const BoardTemplate& tpl, int file, int colour) {
    const Square s = makeSquare(file, homeRank[colour]);
    return tpl.type[s] == Rook && tpl.colour[s] == colour;
}

// Castling field: K Q k q (the outermost rook on that side of the king) and
// file letters, read until another character. A file letter before any of
// K Q k q names a rook of its case's colour and gives its right. After them
// it belongs to the colour of the last such letter unless it is written in
// the other colour's case and names that colour's rook (X-FEN: "Kc" is
// white short and black long with the c8 rook); it moves that colour's right
// to the named rook and gives the right when not given yet. Letters that
// name no rook of the colour are ignored.
const char* readCastlingField(const BoardTemplate& tpl, const Square (&king)[2], const char* p, CastlingField& field) {
    field.rights = 0;
    field.rookFiles = false;
    field.missingRook = false;
    findCastleRooks(tpl, king, field.rook);
    int lastColour = -1;  // colour of the last K, Q, k or q
    for (;; ++p) {
        const char c = *p;
        if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
            lastColour = c == 'K' || c == 'Q' ? White : Black;
            field.rights |= c == 'K' ? WhiteShort : c == 'Q' ? WhiteLong : c == 'k' ? BlackShort : BlackLong;
            continue;
        }
        const int file = fileLetterIndex(c);
        if (file < 0) break;
        const int caseColour = c <= 'H' ? White : Black;
        int colour = lastColour != -1 ? lastColour : caseColour;
        if (colour != caseColour && hasRookOn(tpl, file, caseColour)) colour = caseColour;
        // Only a rook of that colour can be named; anything else would let
        // castling move a piece that is not there.
        if (!hasRookOn(tpl, file, colour)) {
            field.missingRook = true;
            continue;
        }
        const Square rook = makeSquare(file, homeRank[colour]);
        // A first naming compares squares, a renaming files: they differ
        // only while the king is off its home rank.
        const bool renaming = colour == lastColour;
        const bool shortSide = renaming ? file > fileOf(king[colour]) : rook > king[colour];
        const int side = shortSide ? 0 : 1;
        field.rook[colour][side] = rook;
        field.rights |= castlingRight(colour, side);
        if (lastColour == -1) field.rookFiles = true;
    }
    return p;
}

// Whether the held rights make the position Chess960 (a usable right whose
// king is off the e-file or whose rook is off the corner), and in Chess960
// the reason a right cannot be held, or null.
bool rightsNeedChess960(const BoardTemplate& tpl, const Square (&king)[2], const CastlingField& field) {
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side) {
            const int rook = field.rook[c][side];
            if (!(field.rights & castlingRight(c, side)) || !castlingIsUsable(tpl, king[c], c, side, rook)) continue;
            if (fileOf(king[c]) != 4 || fileOf(rook) != (side == 0 ? 7 : 0)) return true;
        }
    return false;
}

const char* chess960RightProblem(const BoardTemplate& tpl, const Square (&king)[2], const CastlingField& field) {
    if (field.missingRook) return "a castling right without its rook";
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side) {
            if (!(field.rights & castlingRight(c, side))) continue;
            if (rankOf(king[c]) != homeRank[c]) return "a castling right with the king off its back rank";
            if (!castlingIsUsable(tpl, king[c], c, side, field.rook[c][side])) return "a castling right without its rook";
        }
    return nullptr;
}

// En-passant field. The square is taken only when it is consistent with the
// side to move: empty, on rank 6 (white to move) or 3 (black), with the enemy
// pawn that passed it standing in front. Any other square would make an
// en-passant capture remove a piece that is not there.
void readEnPassantField(Position& pos, const char* p) {
    int file = p[0] >= 'a' && p[0] <= 'h' ? p[0] - 'a' : -1;
    if (file < 0 || p[1] < '1' || p[1] > '8') return;
    Square ep = makeSquare(file, p[1] - '1');
    Square pawn = pos.side == White ? ep - 8 : ep + 8;
    if (rankOf(ep) != (pos.side == White ? 5 : 2)) return;
    if (!isEmpty(pos.board[ep]) || pos.board[pawn] != makeCode(pos.xside, Pawn)) return;
    pos.epSquare = ep;
    pos.key ^= epKeys[ep];
}

// Reads a FEN; chess960 forces the Chess960 reading of the castling field.
bool setUpFromFen(Position& pos, const char* fen, const char** reason, bool* rookFiles, bool chess960) {
    if (rookFiles) *rookFiles = false;
    const char* problem = "no text";
    const char* p = nullptr;
    BoardTemplate tpl;
    if (fen != nullptr) p = readBoardField(skipBlanks(fen), tpl, &problem);
    if (p == nullptr) {
        if (reason) *reason = problem;
        return false;
    }
    Square king[2];
    for (int s = 0; s < 64; ++s)
        if (tpl.type[s] == King) king[tpl.colour[s]] = s;

    // The side and castling fields are read before the record is touched:
    // a refused right leaves it as it was. A board alone gives every right.
    p = skipBlanks(p);
    const char* sideField = p;
    CastlingField field{AllCastling, {}, false};
    findCastleRooks(tpl, king, field.rook);
    if (*sideField != '\0') p = readCastlingField(tpl, king, skipBlanks(sideField + 1), field);
    chess960 = chess960 || rightsNeedChess960(tpl, king, field);
    if (chess960 && *sideField == '\0') {
        for (int c = 0; c < 2; ++c)
            for (int side = 0; side < 2; ++side)
                if (!castlingIsUsable(tpl, king[c], c, side, field.rook[c][side])) field.rights &= ~castlingRight(c, side);
    }
    if (chess960) {
        if (const char* wrong = chess960RightProblem(tpl, king, field)) {
            if (reason) *reason = wrong;
            return false;
        }
    }

    setFromTemplate(pos, tpl);
    pos.chess960 = chess960;
    if (sideField[0] == 'b' || sideField[0] == 'B') {
        pos.side = Black;
        pos.xside = White;
        pos.key ^= sideKey;
        pos.checkers[0] = computeCheckers(pos);
    }
    pos.key ^= castleKeys[pos.castling];
    pos.castling = field.rights;
    pos.key ^= castleKeys[pos.castling];
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side) pos.castleRookSquare[c][side] = std::int8_t(field.rook[c][side]);
    rebuildCastleMask(pos);
    buildCastlePaths(pos, tpl);
    if (rookFiles) *rookFiles = field.rookFiles;
    if (*sideField == '\0') return true;
    while (*p != '\0' && !isBlank(*p)) ++p;  // rest of the castling field ("-")
    readEnPassantField(pos, skipBlanks(p));
    return true;
}

// The back rank of a Chess960 start by its number: the light-squared bishop
// (b, d, f or h file) from the number mod 4, the dark-squared one (a, c, e, g)
// from the next quotient mod 4, the queen on the nth free square from the
// next mod 6, the knights on one of ten pairs of the five squares left, and
// rook, king, rook on the last three.
void chess960BackRank(int number, int (&rank)[8]) {
    for (int& t : rank) t = NoType;
    rank[2 * (number % 4) + 1] = Bishop;
    number /= 4;
    rank[2 * (number % 4)] = Bishop;
    number /= 4;
    auto placeOnFree = [&rank](int nth, int type) {
        for (int f = 0; f < 8; ++f)
            if (rank[f] == NoType && nth-- == 0) {
                rank[f] = type;
                return;
            }
    };
    placeOnFree(number % 6, Queen);
    number /= 6;
    // Knight pairs among the five free squares, in the numbering's order.
    static constexpr int knightPairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                               {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    placeOnFree(knightPairs[number][1], Knight);  // the later one first keeps the earlier index
    placeOnFree(knightPairs[number][0], Knight);
    placeOnFree(0, Rook);
    placeOnFree(0, King);
    placeOnFree(0, Rook);
}

}  // namespace

int setInitialPositionOn(Position& pos) { return setFromTemplate(pos, startTemplate); }

bool setPositionFromFenOn(Position& pos, const char* fen, const char** reason, bool* rookFiles) {
    return setUpFromFen(pos, fen, reason, rookFiles, false);
}

bool setChess960FromFenOn(Position& pos, const char* fen, const char** reason) {
    return setUpFromFen(pos, fen, reason, nullptr, true);
}

bool setChess960StartOn(Position& pos, int number) {
    if (number < 0 || number > 959) return false;
    int backRank[8];
    chess960BackRank(number, backRank);
    BoardTemplate tpl = startTemplate;
    for (int f = 0; f < 8; ++f) {
        tpl.type[makeSquare(f, 0)] = backRank[f];
        tpl.type[makeSquare(f, 7)] = backRank[f];
    }
    setFromTemplate(pos, tpl);
    pos.chess960 = true;
    return true;
}

namespace {

// Whether no other rook of the colour stands beyond the castling rook on its
// side: K Q k q name that rook.
bool isOutermostRook(const Position& pos, int colour, int side) {
    const Square rook = pos.castleRookSquare[colour][side];
    const int step = side == 0 ? 1 : -1;
    for (int file = fileOf(rook) + step; file >= 0 && file < 8; file += step)
        if (pos.board[makeSquare(file, rankOf(rook))] == makeCode(colour, Rook)) return false;
    return true;
}

}  // namespace

std::string positionToFen(const Position& pos) {
    std::string fen;
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const PieceCode p = pos.board[makeSquare(file, rank)];
            if (isEmpty(p)) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            fen += char(pieceLetters[typeOf(p)] | (isBlackPiece(p) ? 0x20 : 0));
        }
        if (empty) fen += char('0' + empty);
        if (rank) fen += '/';
    }
    fen += pos.side == White ? " w " : " b ";
    const std::size_t castlingStart = fen.size();
    for (int c = 0; c < 2; ++c) {
        for (int side = 0; side < 2; ++side) {
            if (!(pos.castling & castlingRight(c, side))) continue;
            char letter = side == 0 ? 'K' : 'Q';
            if (pos.chess960 && !isOutermostRook(pos, c, side)) letter = char('A' + fileOf(pos.castleRookSquare[c][side]));
            fen += c == White ? letter : char(letter | 0x20);
        }
    }
    if (fen.size() == castlingStart) fen += '-';
    fen += ' ';
    if (pos.epSquare == -1) {
        fen += '-';
    } else {
        fen += char('a' + fileOf(pos.epSquare));
        fen += char('1' + rankOf(pos.epSquare));
    }
    fen += ' ' + std::to_string(pos.fifty) + ' ' + std::to_string(1 + pos.historyPly / 2);
    return fen;
}

int computeCheckers(const Position& pos) {
    const Square king = pos.kingSquare[pos.side];
    const int c = findAttacker(pos, king, pos.xside);
    if (c == NoSquare) return NotInCheck;
    int n = countAttackers(pos, king, pos.xside);
    if (n < 2) return c;
    const int d = directionTo[king][c];
    if (d < 0) return int(unsigned(c) | DoubleCheckBit);
    // Pieces lined up behind the checker are one attack, not a second check.
    for (int p = pos.neighbour[c][d]; p != NoSquare && slidesAlong(pos.board[p], pos.xside, d); p = pos.neighbour[p][d])
        --n;
    return n < 2 ? c : int(unsigned(c) | DoubleCheckBit);
}

void printBoard(const Position& pos) {
    for (int rank = 7; rank >= 0; --rank) {
        for (int file = 0; file < 8; ++file) {
            PieceCode p = pos.board[makeSquare(file, rank)];
            char letter = '.';
            if (!isEmpty(p)) letter = char(pieceLetters[typeOf(p)] | (isBlackPiece(p) ? 0x20 : 0));
            out("%c%c", letter, file == 7 ? '\n' : ' ');
        }
    }
    outFlush();
}

bool positionIsOk(const Position& pos, const char** reason) {
    auto fail = [reason](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    if (pos.side != White && pos.side != Black) return fail("side");
    if (pos.xside != 1 - pos.side) return fail("xside");
    if (pos.castling < 0 || pos.castling > AllCastling) return fail("castling");
    if (pos.epSquare < -1 || pos.epSquare > 63) return fail("epSquare");
    for (int s = 64; s < 128; ++s)
        if (pos.board[s] != Empty) return fail("board beyond square 63");

    int count[2][6] = {};
    int nonPawn[2] = {0, 0}, total = 0;
    std::int32_t material = 0;
    std::uint8_t files[2][10] = {};
    U64 occ = 0, colourOcc[2] = {0, 0}, pieces[2][6] = {};
    U64 key = pos.side == White ? sideKey : 0, pawnKey = sideKey;
    for (int s = 0; s < 64; ++s) {
        PieceCode p = pos.board[s];
        if (isEmpty(p)) continue;
        int c = colourOf(p), t = typeOf(p);
        if ((c != White && c != Black) || t > King) return fail("bad piece code");
        count[c][t]++;
        total++;
        nonPawn[c] += nonPawnValue[t];
        material = materialKeyPlus(material, materialKeyValue[c][t]);
        occ |= bitOf[s];
        colourOcc[c] |= bitOf[s];
        pieces[c][t] |= bitOf[s];
        key ^= pieceKeys[c][t][s];
        if (t == Pawn) {
            pawnKey ^= pieceKeys[c][t][s];
            files[c][fileOf(s) + 1] |= std::uint8_t(1 << rankOf(s));
        }
    }
    key ^= castleKeys[pos.castling];
    if (pos.epSquare != -1) key ^= epKeys[pos.epSquare];

    if (std::memcmp(count, pos.pieceCount, sizeof count) != 0) return fail("pieceCount");
    if (total != pos.pieceTotal) return fail("pieceTotal");
    if (nonPawn[White] != pos.nonPawnMaterial[White] || nonPawn[Black] != pos.nonPawnMaterial[Black])
        return fail("nonPawnMaterial");
    if (material != pos.materialKey) return fail("materialKey");
    if (occ != pos.occupied) return fail("occupied");
    if (colourOcc[White] != pos.colourOcc[White] || colourOcc[Black] != pos.colourOcc[Black])
        return fail("colourOcc");
    if (std::memcmp(pieces, pos.pieces, sizeof pieces) != 0) return fail("pieces");
    if (std::memcmp(files, pos.pawnFiles, sizeof files) != 0) return fail("pawnFiles");
    for (int c = 0; c < 2; ++c) {
        Square k = pos.kingSquare[c];
        if (k < 0 || k > 63 || pos.board[k] != makeCode(c, King)) return fail("kingSquare");
        if (count[c][King] != 1) return fail("not one king per colour");
    }
    if (key != pos.key) return fail("key");
    if (pawnKey != pos.pawnKey) return fail("pawnKey");
    for (int s = 0; s < 64; ++s) {
        if (isEmpty(pos.board[s])) continue;
        for (int d = 0; d < 8; ++d) {
            int n = step[s][d];
            while (n != NoSquare && isEmpty(pos.board[n])) n = step[n][d];
            if (pos.neighbour[s][d] != n) return fail("neighbour");
        }
    }
    return true;
}

bool checkStateIsOk(const Position& pos) {
    const int recorded = currentCheckers(pos);
    const unsigned flags = unsigned(NotInCheck) | DoubleCheckBit;
    if ((unsigned(recorded) & flags) != (unsigned(computeCheckers(pos)) & flags)) return false;
    return !inCheckState(recorded) || isColour(pos.board[recorded & 63], pos.xside);
}

// Copies a fixed-size array of plain values, of any rank.
template <typename T, std::size_t N>
static void copyArray(T (&dst)[N], const T (&src)[N]) {
    std::memcpy(dst, src, sizeof src);
}

void copyBoard(Position& dst, const Position& src) {
    copyArray(dst.board, src.board);
    dst.side = src.side;
    dst.xside = src.xside;
    dst.castling = src.castling;
    dst.epSquare = src.epSquare;
    dst.fifty = src.fifty;
    copyArray(dst.pieceCount, src.pieceCount);
    dst.pieceTotal = src.pieceTotal;
    copyArray(dst.nonPawnMaterial, src.nonPawnMaterial);
    dst.materialKey = src.materialKey;
    dst.occupied = src.occupied;
    copyArray(dst.colourOcc, src.colourOcc);
    copyArray(dst.pieces, src.pieces);
    copyArray(dst.pawnFiles, src.pawnFiles);
    copyArray(dst.kingSquare, src.kingSquare);
    copyArray(dst.neighbour, src.neighbour);
    dst.key = src.key;
    dst.pawnKey = src.pawnKey;
    copyArray(dst.castleRookSquare, src.castleRookSquare);
    copyArray(dst.castleMask, src.castleMask);
    copyArray(dst.castlePath, src.castlePath);
    dst.chess960 = src.chess960;
}

void copyPosition(Position& dst, const Position& src) {
    copyBoard(dst, src);
    dst.historyPly = src.historyPly;
    // Only the entries in use: the stacks are most of the record.
    int h = src.historyPly;
    if (h < 0) h = 0;
    if (h > MaxHistoryPly - 1) h = MaxHistoryPly - 1;
    std::memcpy(dst.undo, src.undo, sizeof(UndoEntry) * std::size_t(h + 1));
    std::memcpy(dst.checkers, src.checkers, sizeof(std::int32_t) * std::size_t(h + 1));
}
