// SPDX-License-Identifier: GPL-3.0-or-later
// Basic chess types shared by every floor of the engine: squares, colours,
// piece types and codes, directions and the 32-bit move word.
#pragma once

#include <cstdint>

// unsigned long long rather than std::uint64_t (unsigned long on 64-bit
// Linux): the same type, hence the same function names, on both
// architectures, so that the 32-bit build can use the profile the 64-bit
// build records.
using U64 = unsigned long long;
static_assert(sizeof(U64) == 8);
using U32 = std::uint32_t;

// a1 = 0, b1 = 1, ..., h8 = 63; 64 means "no square" everywhere.
using Square = int;
constexpr Square NoSquare = 64;

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }
constexpr Square makeSquare(int file, int rank) { return rank * 8 + file; }

enum Colour : int { White = 0, Black = 1, NoColour = 6 };
constexpr Colour opposite(Colour c) { return Colour(c ^ 1); }

enum PieceType : int { Pawn = 0, Knight = 1, Bishop = 2, Rook = 3, Queen = 4, King = 5, NoType = 6 };

// Board entry: colour << 4 | type. Empty is 0x66 (colour 6, type 6).
using PieceCode = int;
constexpr PieceCode Empty = 0x66;
constexpr PieceCode makeCode(int colour, int type) { return colour << 4 | type; }
constexpr int typeOf(PieceCode p) { return p & 0xf; }
constexpr int colourOf(PieceCode p) { return p >> 4; }
constexpr bool isEmpty(PieceCode p) { return p == Empty; }
constexpr bool isBlackPiece(PieceCode p) { return (p & 0x10) != 0 && p != Empty; }
constexpr bool isWhitePiece(PieceCode p) { return (p & 0x70) == 0; }
// True when the entry holds a piece of colour c (false for an empty square).
constexpr bool isColour(PieceCode p, int c) { return p != Empty && (p >> 4) == c; }

constexpr char pieceLetters[] = "PNBRQK";

// Directions and their square steps; d ^ 1 is the opposite of d.
// 0..3 are the rook lines, 4..7 the bishop lines.
enum Direction : int {
    North = 0, South = 1, East = 2, West = 3,
    NorthWest = 4, SouthEast = 5, NorthEast = 6, SouthWest = 7
};
constexpr int directionDelta[8] = {8, -8, 1, -1, 7, -7, 9, -9};
constexpr bool isDiagonal(int d) { return d >= 4; }

// Castling rights bits.
constexpr int WhiteShort = 1, WhiteLong = 2, BlackShort = 4, BlackLong = 8;
constexpr int AllCastling = WhiteShort | WhiteLong | BlackShort | BlackLong;
// The right of a colour on a side (0 short, 1 long).
constexpr int castlingRight(int colour, int side) { return 1 << (2 * colour + side); }

// The move word.
//   bits 0-5 from, 6-11 to, 16-18 promotion type, 22 long castling,
//   23 short castling, 24 capture, 25 promotion, 26 en passant,
//   27 double push, 28 pawn move. 0 is the null move.
using Move = U32;
constexpr Move NullMove = 0;

constexpr U32 LongCastleFlag = 0x400000;
constexpr U32 ShortCastleFlag = 0x800000;
constexpr U32 CastleFlags = 0xC00000;
constexpr U32 CaptureFlag = 0x1000000;
constexpr U32 PromotionFlag = 0x2000000;
constexpr U32 EnPassantFlag = 0x4000000;
constexpr U32 DoublePushFlag = 0x8000000;
constexpr U32 PawnFlag = 0x10000000;
constexpr U32 CaptureOrPromotion = 0x3000000;
// The low 24 bits identify a move for the transposition table and killers.
constexpr U32 MoveIdentity = 0xFFFFFF;

constexpr Square fromSquare(Move m) { return Square(m & 0x3f); }
constexpr Square toSquare(Move m) { return Square((m >> 6) & 0x3f); }
constexpr int PromotionShift = 16;  // the promotion type's bits 16-18
constexpr U32 PromotionTypeBits = U32(7) << PromotionShift;
constexpr U32 promotionBits(int type) { return U32(type) << PromotionShift; }
constexpr int promotionType(Move m) { return int((m & PromotionTypeBits) >> PromotionShift); }
constexpr bool isCastling(Move m) { return (m & CastleFlags) != 0; }
constexpr bool isCapture(Move m) { return (m & CaptureFlag) != 0; }
constexpr bool isPromotion(Move m) { return (m & PromotionFlag) != 0; }
constexpr bool isEnPassant(Move m) { return (m & EnPassantFlag) != 0; }
constexpr bool isDoublePush(Move m) { return (m & DoublePushFlag) != 0; }
constexpr bool isPawnMove(Move m) { return (m & PawnFlag) != 0; }
constexpr Move makeMoveWord(Square from, Square to, U32 flags = 0) {
    return Move(from) | Move(to) << 6 | flags;
}

// Check-state entry: the checking square, NotInCheck when not in check,
// bit 31 for double check.
constexpr int NotInCheck = 64;  // the one state with bit 6 set
constexpr U32 DoubleCheckBit = 0x80000000u;
constexpr bool inCheckState(int c) { return (c & NotInCheck) == 0; }
