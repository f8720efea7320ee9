// SPDX-License-Identifier: GPL-3.0-or-later
// Set-up of a position from the start template or a FEN text, the full
// check-state computation, the consistency checker, the board copy and the
// text board print.
#include "board/position.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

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

constexpr int castlingRights[2][2] = {{WhiteShort, WhiteLong}, {BlackShort, BlackLong}};

void rebuildCastleMask(Position& pos) {
    for (std::uint8_t& m : pos.castleMask) m = AllCastling;
    pos.castleMask[pos.kingSquare[White]] &= ~(WhiteShort | WhiteLong);
    pos.castleMask[pos.kingSquare[Black]] &= ~(BlackShort | BlackLong);
    for (int c = 0; c < 2; ++c)
        for (int side = 0; side < 2; ++side)
            if (pos.castleRookSquare[c][side] != -1) pos.castleMask[pos.castleRookSquare[c][side]] &= ~castlingRights[c][side];
}

// Castling rooks: on each side of the king the back-rank rook farthest from
// it. The scan runs upwards, so the first rook below the king and the last
// rook above it win.
void findCastleRooks(Position& pos) {
    for (int c = 0; c < 2; ++c) pos.castleRookSquare[c][0] = pos.castleRookSquare[c][1] = -1;
    for (int s = 0; s < 64; ++s) {
        PieceCode p = pos.board[s];
        if (isEmpty(p) || typeOf(p) != Rook || rankOf(s) != homeRank[colourOf(p)]) continue;
        int c = colourOf(p);
        if (s > pos.kingSquare[c])
            pos.castleRookSquare[c][0] = std::int8_t(s);
        else if (pos.castleRookSquare[c][1] == -1)
            pos.castleRookSquare[c][1] = std::int8_t(s);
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

    findCastleRooks(pos);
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

// Castling field: K Q k q and file letters (rook designations), read until
// another character. Returns the text after the field; rookFiles tells
// whether a file letter designated a rook and gave its right.
const char* readCastlingField(Position& pos, const char* p, bool& rookFiles) {
    pos.key ^= castleKeys[pos.castling];
    pos.castling = 0;
    int lastColour = -1;  // colour of the last K, Q, k or q
    for (;; ++p) {
        char c = *p;
        if (c == 'K' || c == 'Q' || c == 'k' || c == 'q') {
            lastColour = c == 'K' || c == 'Q' ? White : Black;
            pos.castling |= c == 'K' ? WhiteShort : c == 'Q' ? WhiteLong : c == 'k' ? BlackShort : BlackLong;
            continue;
        }
        int file = fileLetterIndex(c);
        if (file < 0) break;
        int colour = lastColour != -1 ? lastColour : (c <= 'H' ? White : Black);
        Square rook = makeSquare(file, homeRank[colour]);
        // Only a rook of that colour can be designated; anything else would
        // let castling move a piece that is not there.
        if (pos.board[rook] != makeCode(colour, Rook)) continue;
        // A designation compares squares, a re-designation files: they differ
        // only while the king is off its home rank.
        const bool shortSide = lastColour == -1 ? rook > pos.kingSquare[colour]
                                                : file > fileOf(pos.kingSquare[colour]);
        const int longSide = shortSide ? 0 : 1;
        pos.castleRookSquare[colour][longSide] = std::int8_t(rook);
        if (lastColour == -1) {
            pos.castling |= castlingRights[colour][longSide];
            rookFiles = true;
        }
    }
    rebuildCastleMask(pos);
    pos.key ^= castleKeys[pos.castling];
    return p;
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

}  // namespace

int setInitialPositionOn(Position& pos) { return setFromTemplate(pos, startTemplate); }

bool setPositionFromFenOn(Position& pos, const char* fen, const char** reason, bool* rookFiles) {
    if (rookFiles) *rookFiles = false;
    const char* problem = "no text";
    const char* p = nullptr;
    BoardTemplate tpl;
    if (fen != nullptr) p = readBoardField(skipBlanks(fen), tpl, &problem);
    if (p == nullptr) {
        if (reason) *reason = problem;
        return false;
    }
    setFromTemplate(pos, tpl);

    p = skipBlanks(p);
    if (*p == '\0') return true;
    if (*p == 'b' || *p == 'B') {
        pos.side = Black;
        pos.xside = White;
        pos.key ^= sideKey;
        pos.checkers[0] = computeCheckers(pos);
    }
    bool named = false;
    p = readCastlingField(pos, skipBlanks(p + 1), named);
    if (rookFiles) *rookFiles = named;
    while (*p != '\0' && !isBlank(*p)) ++p;  // rest of the castling field ("-")
    readEnPassantField(pos, skipBlanks(p));
    return true;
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
