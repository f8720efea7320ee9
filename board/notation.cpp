// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinate notation and SAN, both ways, and the completion of stored
// moves. Readers never look past the terminating NUL of their text: a
// character that is not there matches nothing.
#include "board/notation.h"

#include <cstring>
#include <string>

#include "board/attacks.h"
#include "board/legal.h"
#include "board/makemove.h"

namespace {

constexpr char fileLetter(Square s) { return char('a' + fileOf(s)); }
constexpr char rankDigit(Square s) { return char('1' + rankOf(s)); }
constexpr bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }
constexpr bool isRankDigit(char c) { return c >= '1' && c <= '8'; }

// Piece type of an upper-case SAN piece letter (N, B, R, Q, K), else NoType.
constexpr int pieceOfLetter(char c) {
    switch (c) {
    case 'N': return Knight;
    case 'B': return Bishop;
    case 'R': return Rook;
    case 'Q': return Queen;
    case 'K': return King;
    default: return NoType;
    }
}

// Castling written as O-O or O-O-O, with the letter O in either case or the
// digit 0, and nothing after it but check and annotation marks. Returns the
// castling move of the side to move (long or short), or 0 for any other text.
Move readCastling(const Position& pos, const char* text) {
    const char lead = text[0];
    if (lead != '0' && lead != 'O' && lead != 'o') return 0;
    auto isLead = [lead](char c) { return c == lead || (lead != '0' && (c == 'O' || c == 'o')); };
    if (text[1] != '-' || !isLead(text[2])) return 0;
    bool longSide = false;
    const char* p = text + 3;
    if (p[0] == '-' && isLead(p[1])) {
        longSide = true;
        p += 2;
    }
    for (; *p != '\0'; ++p)
        if (*p != '+' && *p != '#' && *p != '!' && *p != '?') return 0;
    const Square base = pos.side == White ? 0 : 56;
    const Square king = pos.kingSquare[pos.side];
    return longSide ? makeMoveWord(king, base + 2, LongCastleFlag) : makeMoveWord(king, base + 6, ShortCastleFlag);
}

// The promotion piece named by a letter in either case (knight, bishop, rook
// or queen), else NoType: a pawn never becomes a king or stays a pawn.
constexpr int promotionOfLetter(char c) {
    const int type = pieceOfLetter(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
    return type == King ? int(NoType) : type;
}

// A king move of two files is castling toward that side. In Chess960 a king
// taking its own rook is castling toward it, and a king move onto a castling
// destination is castling unless it is a one-square step (king b1, rook a1:
// "b1c1" is the plain move, "b1a1" castles).
Move markKingCastling(const Position& pos, Move m) {
    const Square from = fromSquare(m), to = toSquare(m);
    if (typeOf(pos.board[from]) != King) return m;
    if (pos.chess960) {
        for (int side = 0; side < 2; ++side) {
            if (to == pos.castleRookSquare[pos.side][side] && pos.board[to] == makeCode(pos.side, Rook))
                return kingTakesRookAsCastling(pos, m);
        }
        for (int side = 0; side < 2; ++side) {
            const CastlingPath& path = pos.castlePath[pos.side][side];
            if ((pos.castling & castlingRight(pos.side, side)) && from == path.kingFrom && to == path.kingTo
                && chebyshevDistance(from, to) != 1)
                return makeMoveWord(from, to, side == 0 ? ShortCastleFlag : LongCastleFlag);
        }
        return m;
    }
    const int df = fileOf(to) - fileOf(from);
    if (df == 2 || df == -2) m |= to > from ? ShortCastleFlag : LongCastleFlag;
    return m;
}

}  // namespace

// -------------------------------------------------------------- completeMove

Move completeMove(const Position& pos, Move move) {
    const Square from = fromSquare(move), to = toSquare(move);
    Move m = move;
    if (pos.board[to] != Empty && !isCastling(m)) m |= CaptureFlag;
    if (typeOf(pos.board[from]) == Pawn) {
        m |= PawnFlag;
        if (to >= 8 && to < 56) {
            const int distance = from > to ? from - to : to - from;
            if (distance == 16)
                m |= DoublePushFlag;
            else if (to == pos.epSquare)
                m |= CaptureFlag | EnPassantFlag;
        } else {
            m |= PromotionFlag;
        }
    }
    return m;
}

// ----------------------------------------------------------------- writers

const char* moveToCoord(Move move) {
    static char text[8];
    const Square from = fromSquare(move), to = toSquare(move);
    int n = 0;
    text[n++] = fileLetter(from);
    text[n++] = rankDigit(from);
    text[n++] = fileLetter(to);
    text[n++] = rankDigit(to);
    if (promotionType(move) != 0) text[n++] = pieceLetters[promotionType(move) % 6];
    text[n] = '\0';
    return text;
}

const char* moveToUci(Move move) {
    static char text[8];
    std::memcpy(text, moveToCoord(move), sizeof text);
    if (text[4] >= 'A' && text[4] <= 'Z') text[4] = char(text[4] - 'A' + 'a');
    return text;
}

Move castlingAsKingTakesRook(const Position& pos, Move move) {
    if (!isCastling(move)) return move;
    // The castling king stands on its own back rank, so the move names its
    // colour: the moves of a line further on castle with their own rooks.
    const int colour = rankOf(fromSquare(move)) == 0 ? White : Black;
    const Square rook = pos.castleRookSquare[colour][(move & ShortCastleFlag) ? 0 : 1];
    return rook < 0 ? move : makeMoveWord(fromSquare(move), rook);
}

const char* moveToCoordIn(const Position& pos, Move move) {
    return moveToCoord(pos.chess960 ? castlingAsKingTakesRook(pos, move) : move);
}

const char* moveToUciIn(const Position& pos, Move move) {
    return moveToUci(pos.chess960 ? castlingAsKingTakesRook(pos, move) : move);
}

namespace {

// The SAN of a move without check marks, into `text` (at least SanChars):
// castling, or the piece letter, the `disambiguation` characters, the
// capture mark, the to-square and the promotion piece.
constexpr int SanChars = 24;  // letter, up to eight disambiguation characters, 'x', square, '=', letter, NUL
void writeSan(const Position& pos, Move move, const char* disambiguation, char* text) {
    const Square from = fromSquare(move), to = toSquare(move);
    int n = 0;
    if (isCastling(move)) {
        const char* castle = (move & ShortCastleFlag) ? "O-O" : "O-O-O";
        for (; castle[n]; ++n) text[n] = castle[n];
        text[n] = '\0';
        return;
    }
    const int type = typeOf(pos.board[from]);
    if (type != Pawn && type < NoType) {
        text[n++] = pieceLetters[type];
        for (const char* d = disambiguation; *d; ++d) text[n++] = *d;
    }
    if (isCapture(move)) {
        if (type == Pawn) text[n++] = fileLetter(from);
        text[n++] = 'x';
    }
    text[n++] = fileLetter(to);
    text[n++] = rankDigit(to);
    if (promotionType(move) != 0) {
        text[n++] = '=';
        text[n++] = pieceLetters[promotionType(move) % 6];
    }
    text[n] = '\0';
}

// The engine's own disambiguation: one character per other piece of the
// same kind that reaches the to-square, pins not considered, the rank when
// it shares the file and the file otherwise.
void attackerDisambiguation(const Position& pos, Move move, char* out) {
    const Square from = fromSquare(move), to = toSquare(move);
    const PieceCode piece = pos.board[from];
    const int type = typeOf(piece);
    int n = 0;
    auto disambiguate = [&](Square other) {
        out[n++] = fileOf(other) == fileOf(from) ? rankDigit(from) : fileLetter(from);
    };
    if (type == Knight) {
        for (const int* t = knightTargets[to]; *t >= 0; ++t)
            if (*t != from && pos.board[*t] == piece) disambiguate(*t);
    } else if (type == Bishop || type == Rook || type == Queen) {
        const int first = type == Bishop ? 4 : 0;
        const int last = type == Rook ? 3 : 7;
        for (int d = first; d <= last; ++d) {
            int q = step[to][d];
            while (q != NoSquare && pos.board[q] == Empty) q = step[q][d];
            if (q != NoSquare && q != from && pos.board[q] == piece) disambiguate(q);
        }
    }
    out[n] = '\0';
}

// Standard disambiguation among the legal moves only: the file when it
// tells the pieces apart, else the rank, else both.
void legalDisambiguation(const Position& pos, Move move, const LegalMoves& legal, char* out) {
    const Square from = fromSquare(move), to = toSquare(move);
    const int type = typeOf(pos.board[from]);
    bool ambiguous = false, sameFile = false, sameRank = false;
    for (int i = 0; i < legal.count; ++i) {
        const Move other = legal.move[i];
        const Square f = fromSquare(other);
        if (toSquare(other) != to || f == from || isCastling(other) || typeOf(pos.board[f]) != type) continue;
        ambiguous = true;
        sameFile |= fileOf(f) == fileOf(from);
        sameRank |= rankOf(f) == rankOf(from);
    }
    int n = 0;
    if (ambiguous && (!sameFile || sameRank)) out[n++] = fileLetter(from);
    if (ambiguous && sameFile) out[n++] = rankDigit(from);
    out[n] = '\0';
}

void writeStandardSan(const Position& pos, Move move, const LegalMoves& legal, char* text) {
    char disambiguation[3];
    legalDisambiguation(pos, move, legal, disambiguation);
    writeSan(pos, move, disambiguation, text);
}

}  // namespace

const char* moveToSan(const Position& pos, Move move) {
    static char text[SanChars];
    char disambiguation[9];  // at most eight other pieces reach a square
    attackerDisambiguation(pos, move, disambiguation);
    writeSan(pos, move, disambiguation, text);
    return text;
}

const char* moveToStandardSan(Position& pos, Move move) {
    static char text[SanChars + 1];
    LegalMoves legal;
    generateLegalMoves(pos, legal);
    writeStandardSan(pos, move, legal, text);
    if (makeMove(pos, move)) {
        if (inCheck(pos)) {
            LegalMoves replies;
            generateLegalMoves(pos, replies);
            const std::size_t n = std::strlen(text);
            text[n] = replies.count == 0 ? '#' : '+';
            text[n + 1] = '\0';
        }
        unmakeMove(pos);
    }
    return text;
}

namespace {

// Long algebraic notation: an optional piece letter, the from-square, '-'
// or a capture mark ('x' or ':'), the to-square and an optional promotion
// ("e2-e4", "Ng1-f3", "Nb1xc3", "e7xd8=Q"). The move it names in
// coordinates (at most five characters and the NUL), or false when the
// text is not of this form or its letter is not that of the piece on the
// from-square.
bool longAlgebraicAsCoord(const Position& pos, const std::string& token, char coord[6]) {
    std::size_t i = 0;
    int type = NoType;  // NoType: no letter, any piece
    if (token[0] == 'P') {
        type = Pawn;
        i = 1;
    } else if (pieceOfLetter(token[0]) != NoType) {
        type = pieceOfLetter(token[0]);
        i = 1;
    }
    if (token.size() < i + 5 || !std::strchr("-x:", token[i + 2])) return false;
    const std::string rest = token.substr(i + 5);
    if (!(rest.empty() || (rest.size() == 1 && rest != "=") || (rest.size() == 2 && rest[0] == '='))) return false;
    const char squares[] = {token[i], token[i + 1], token[i + 3], token[i + 4]};
    for (int k = 0; k < 4; ++k)
        if (!(k % 2 == 0 ? isFileLetter(squares[k]) : isRankDigit(squares[k]))) return false;
    const PieceCode piece = pos.board[makeSquare(squares[0] - 'a', squares[1] - '1')];
    if (type != NoType && (piece == Empty || typeOf(piece) != type)) return false;
    int n = 0;
    for (const char c : squares) coord[n++] = c;
    if (!rest.empty()) coord[n++] = rest.back();
    coord[n] = '\0';
    return true;
}

}  // namespace

Move readLegalMove(Position& pos, const char* text) {
    std::string token(text);
    while (!token.empty() && std::strchr("+#!?", token.back())) token.pop_back();
    if (token.size() > 4 && token.compare(token.size() - 4, 4, "e.p.") == 0) token.resize(token.size() - 4);
    if (token.empty()) return 0;
    // The lenient reader first (it takes over-disambiguated and sloppy SAN),
    // then coordinates, then long algebraic, then the exact SAN of every
    // legal move.
    for (auto parse : {parseSanMove, parseCoordMove}) {
        Move parsed = 0;
        if (!parse(pos, token.c_str(), &parsed)) continue;
        if (const Move m = findLegalMove(pos, parsed)) return m;
    }
    char coord[6];
    Move parsed = 0;
    if (longAlgebraicAsCoord(pos, token, coord) && parseCoordMove(pos, coord, &parsed))
        if (const Move m = findLegalMove(pos, parsed)) return m;
    LegalMoves legal;
    generateLegalMoves(pos, legal);
    for (int i = 0; i < legal.count; ++i) {
        char san[SanChars];
        writeStandardSan(pos, legal.move[i], legal, san);
        if (token == san) return legal.move[i];
    }
    return 0;
}

// ----------------------------------------------------------------- readers

int parseCoordMove(const Position& pos, const char* text, Move* out) {
    if (!text) return 0;
    if (const Move castling = readCastling(pos, text)) {
        *out = castling;
        return 1;
    }
    // Two squares, and a fifth character only as the piece of a promotion.
    for (int i = 0; i < 4; ++i)
        if (!(i % 2 == 0 ? isFileLetter(text[i]) : isRankDigit(text[i]))) return 0;
    if (text[4] != '\0' && text[5] != '\0') return 0;
    const int from = makeSquare(text[0] - 'a', text[1] - '1');
    const int to = makeSquare(text[2] - 'a', text[3] - '1');
    if (pos.board[from] == Empty) return 0;
    U32 promotion = 0;
    if (typeOf(pos.board[from]) == Pawn && (text[3] == '1' || text[3] == '8')) {
        const int type = promotionOfLetter(text[4]);
        if (type == NoType) return 0;
        promotion = promotionBits(type);
    } else if (text[4] != '\0') {
        return 0;
    }
    *out = markKingCastling(pos, completeMove(pos, makeMoveWord(from, to, promotion)));
    return 1;
}

Move kingTakesRookAsCastling(const Position& pos, Move move) {
    const int s = pos.side;
    const Square from = fromSquare(move), to = toSquare(move);
    if (from != pos.kingSquare[s] || pos.board[to] != makeCode(s, Rook)) return move;
    const Square base = s == White ? 0 : 56;
    return to > from ? makeMoveWord(from, base + 6, ShortCastleFlag) : makeMoveWord(from, base + 2, LongCastleFlag);
}

int parseSanMove(const Position& pos, const char* text, Move* out) {
    if (!text) return 0;
    if (const Move castling = readCastling(pos, text)) {
        *out = castling;
        return 1;
    }
    // The significant characters: files, ranks and piece letters.
    char c[5] = {};
    int n = 0;
    for (const char* p = text; *p && n < 5; ++p)
        if (isFileLetter(*p) || isRankDigit(*p) || pieceOfLetter(*p) != NoType) c[n++] = *p;
    if (n == 0) return 0;

    const int s = pos.side;
    Square from, to;
    U32 promotion = 0;
    const int wanted = pieceOfLetter(c[0]);
    if (wanted == NoType) {
        // Pawn move: c[0] is the from-file.
        if (!isFileLetter(c[0])) return 0;
        const int fromFile = c[0] - 'a';
        const int toFile = isFileLetter(c[1]) ? c[1] - 'a' : fromFile;
        int fromRank;
        if (isRankDigit(c[1])) {
            const int toRank = c[1] - '1';
            to = makeSquare(toFile, toRank);
            const int behind = s == White ? -1 : 1;  // rank step back toward the pawn's start
            const int oneBack = toRank + behind;
            if (oneBack < 0 || oneBack > 7) return 0;
            fromRank = typeOf(pos.board[makeSquare(toFile, oneBack)]) == Pawn ? oneBack : oneBack + behind;
        } else if (isRankDigit(c[2])) {
            const int toRank = c[2] - '1';
            to = makeSquare(toFile, toRank);
            fromRank = s == White ? toRank - 1 : toRank + 1;
        } else {
            return 0;
        }
        if (fromRank < 0 || fromRank > 7) return 0;
        from = makeSquare(fromFile, fromRank);
        // A piece letter is a promotion, and only on the last rank.
        const int last = pieceOfLetter(c[n - 1]);
        if (last != NoType) {
            if (last == King || (rankOf(to) != 0 && rankOf(to) != 7)) return 0;
            promotion = promotionBits(last);
        } else if (rankOf(to) == 0 || rankOf(to) == 7) {
            return 0;  // a pawn reaching the last rank must name its piece
        }
    } else {
        // Piece move: the to-square is written last.
        if (n < 3 || !isFileLetter(c[n - 2]) || !isRankDigit(c[n - 1])) return 0;
        to = makeSquare(c[n - 2] - 'a', c[n - 1] - '1');
        if (n == 5) {
            // from given in full, file and rank in either order
            if (isFileLetter(c[1]) && isRankDigit(c[2]))
                from = makeSquare(c[1] - 'a', c[2] - '1');
            else if (isRankDigit(c[1]) && isFileLetter(c[2]))
                from = makeSquare(c[2] - 'a', c[1] - '1');
            else
                return 0;
        } else if (wanted == King) {
            from = pos.kingSquare[s];
        } else {
            // An optional file or rank restricting the candidates.
            int onlyFile = -1, onlyRank = -1;
            if (n == 4) {
                if (isFileLetter(c[1])) onlyFile = c[1] - 'a';
                else if (isRankDigit(c[1])) onlyRank = c[1] - '1';
            }
            auto fits = [&](Square q) {
                return (onlyFile < 0 || fileOf(q) == onlyFile) && (onlyRank < 0 || rankOf(q) == onlyRank);
            };
            const PieceCode code = makeCode(s, wanted);
            from = NoSquare;
            if (wanted == Knight) {
                for (const int* t = knightTargets[to]; *t >= 0 && from == NoSquare; ++t)
                    // A knight leaves every line, so any pin disqualifies it.
                    if (pos.board[*t] == code && fits(*t) && pieceMayMoveAlong(pos, *t, 8)) from = *t;
            } else {
                for (int d = 0; d < 8 && from == NoSquare; ++d) {
                    if (wanted == Bishop && d < 4) continue;
                    if (wanted == Rook && d >= 4) continue;
                    int q = step[to][d];
                    while (q != NoSquare && pos.board[q] == Empty) q = step[q][d];
                    if (q != NoSquare && pos.board[q] == code && fits(q) && pieceMayMoveAlong(pos, q, d ^ 1))
                        from = q;
                }
            }
            if (from == NoSquare) return 0;
        }
    }
    *out = markKingCastling(pos, completeMove(pos, makeMoveWord(from, to, promotion)));
    return 1;
}

// --------------------------------------------------------- pieceMayMoveAlong

int pieceMayMoveAlong(const Position& pos, Square square, int direction) {
    const Square king = pos.kingSquare[pos.side];
    int d = 0;
    while (d < 8 && pos.neighbour[square][d] != king) ++d;
    if (d == 8) return 1;
    const PieceCode beyond = pos.board[pos.neighbour[square][d ^ 1]];
    if (!isColour(beyond, pos.xside) || direction == d || direction == (d ^ 1)) return 1;
    const int type = typeOf(beyond);
    return !(type == Queen || (type == Bishop && d >= 4) || (type == Rook && d < 4));
}
