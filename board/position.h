// SPDX-License-Identifier: GPL-3.0-or-later
// The position: the board in three forms (square array, bitboards,
// nearest-neighbour table), the incremental material and key state, and the
// undo and check stacks that make and unmake need. It knows nothing of
// searching: the ply below a root, move lists, killers, lines and counters
// belong to whoever generates or searches (board/move_list.h, the search's
// thread record).
#pragma once

#include <cstdint>
#include <string>

#include "board/types.h"

constexpr int MaxHistoryPly = 800;   // undo entries per record
constexpr int MaxGamePly = 735;      // game control stops the game beyond this
constexpr int FiftyMovePlies = 100;   // reversible plies (fifty moves each) that draw the game

// Values used by nonPawnMaterial (centipawns).
constexpr int nonPawnValue[6] = {0, 300, 300, 500, 1000, 0};
// Material-key additions per colour and type (kings add 0).
constexpr std::int32_t materialKeyValue[2][6] = {
    {(1 << 24) + 6561, (3 << 24) + 729, (3 << 24) + 81, (5 << 24) + 9, (10 << 24) + 1, 0},
    {-(1 << 24) + 59049, -(3 << 24) + 2187, -(3 << 24) + 243, -(5 << 24) + 27, -(10 << 24) + 3, 0},
};

// The material key is a plain sum kept modulo 2^32: its top byte is the
// balance read as a signed byte, so a position with far more material than a
// game can reach wraps instead of overflowing.
inline std::int32_t materialKeyPlus(std::int32_t key, std::int32_t value) {
    return std::int32_t(std::uint32_t(key) + std::uint32_t(value));
}
inline std::int32_t materialKeyMinus(std::int32_t key, std::int32_t value) {
    return std::int32_t(std::uint32_t(key) - std::uint32_t(value));
}

struct UndoEntry {
    Move move;            // 0 for a null move
    std::int32_t captured;  // type that stood on the to-square, 6 when empty (also en passant)
    std::int32_t castling;
    std::int32_t epSquare;
    std::int32_t fifty;
    std::int32_t materialKey;
    U64 key;                   // a null move stores only the low 32 bits
    U64 pawnKey;
    // neighbour row of the from-square before the move: unmake links the
    // piece back in from it instead of searching the lines again
    std::uint8_t fromRow[8];
    // neighbour row of the to-square of a quiet move after it: unmake lifts
    // the piece out from it (the row is the same again by then)
    std::uint8_t toRow[8];
};

// One castling move as set-up sees it: the king goes from kingFrom to kingTo
// (g1/c1, g8/c8) and the rook from rookFrom to rookTo (f1/d1, f8/d8); any of
// them may coincide, and kingFrom may equal kingTo.
struct CastlingPath {
    // The squares the king and the rook cross or land on, less the two
    // squares they start on: all must be empty. Every square when the right
    // has no usable king and rook, so that it never castles.
    U64 mustBeEmpty;
    // The squares strictly between kingFrom and kingTo: none may be attacked
    // (kingFrom is the check test, kingTo is tested on the board after).
    U64 kingPasses;
    std::int8_t kingFrom, kingTo, rookFrom, rookTo;
};

struct Position {
    PieceCode board[128];  // entries 64..127 always hold Empty
    std::int32_t side;
    std::int32_t xside;
    std::int32_t castling;
    std::int32_t epSquare;  // -1 when none
    std::int32_t fifty;
    std::int32_t pieceCount[2][6];
    std::int32_t pieceTotal;
    std::int32_t nonPawnMaterial[2];
    std::int32_t materialKey;
    U64 occupied;
    U64 colourOcc[2];
    U64 pieces[2][6];
    std::uint8_t pawnFiles[2][10];  // slot f + 1 has bit r for a pawn on file f, rank r
    std::int32_t kingSquare[2];
    std::uint8_t neighbour[65][8];  // row 64 is scratch
    U64 key;
    U64 pawnKey;
    // Castling geometry, written by set-up only.
    std::int8_t castleRookSquare[2][2];  // [colour][0 short, 1 long], -1 when none
    std::uint8_t castleMask[64];         // rights that survive a move touching the square
    CastlingPath castlePath[2][2];       // [colour][0 short, 1 long]
    bool chess960;  // castling rooks and king may stand anywhere on the back rank
    std::int32_t historyPly;  // undo entries in use: plies since the set-up
    UndoEntry undo[MaxHistoryPly];
    std::int32_t checkers[MaxHistoryPly];
};

// Fixed Zobrist data.
extern const U64 pieceKeys[2][6][64];
extern const U64 castleKeys[16];
extern const U64 epKeys[64];
constexpr U64 sideKey = 0xc139b61d3da793b1ULL;  // XORed into the key when white is to move

// Set-up of a position. setInitialPositionOn returns the check state.
// setPositionFromFenOn returns false, leaving the position unchanged and the
// reason in *reason when asked, when the board field is unusable: null text,
// not 64 squares, not one king per colour, a pawn on rank 1 or 8, or more men
// of a colour than a game can reach (more than 16, more than 8 pawns, more of
// a piece type than promotions give). The other fields are read leniently. A
// position whose side not to move is in check is set up as given: callers
// that take positions from outside test squareAttacked on that king. When
// rookFiles is given, it tells whether the castling field named a rook by its
// file letter (castling is then written as king takes rook).
//
// Chess960: setPositionFromFenOn sets pos.chess960 when a castling right can
// only be Fischer random's (its king on the back rank but off the e-file, or
// its rook not in the corner); it then refuses a right whose king is off the
// back rank or whose rook is not there, like any other unusable field.
// setChess960FromFenOn reads the same text as a Chess960 position always.
// Castling fields: K Q k q name the outermost rook on that side of the king
// (X-FEN), a file letter the rook on that file (X-FEN and Shredder-FEN).
int setInitialPositionOn(Position& pos);
bool setPositionFromFenOn(Position& pos, const char* fen, const char** reason = nullptr, bool* rookFiles = nullptr);
bool setChess960FromFenOn(Position& pos, const char* fen, const char** reason = nullptr);
// The Chess960 start position of a number 0..959 in the usual numbering
// (518 is the standard start), with all four rights and pos.chess960 set.
// Returns false, leaving the position as it was, for another number.
bool setChess960StartOn(Position& pos, int number);
constexpr int StandardStartNumber = 518;  // the Chess960 number of the standard start
// The position as FEN; castling in X-FEN when pos.chess960: K Q k q for the
// outermost rook on its side of the king, else the rook's file letter. The
// move number counts from the set-up (1 there).
std::string positionToFen(const Position& pos);

void placePiece(Position& pos, Square s, int colour, int type);
void liftPiece(Position& pos, Square s, int colour, int type);
int computeCheckers(const Position& pos);
// The board as eight lines of piece letters (upper case white, "." empty).
void printBoard(const Position& pos);

// Current check state of the side to move.
inline int currentCheckers(const Position& pos) { return pos.checkers[pos.historyPly]; }
inline bool inCheck(const Position& pos) { return inCheckState(pos.checkers[pos.historyPly]); }

// Recomputes everything redundant from the square array and compares.
// Returns true when the record is consistent; on failure writes a short reason.
bool positionIsOk(const Position& pos, const char** reason = nullptr);

// The recorded check state of the side to move agrees with the board: the
// in-check and double-check bits of computeCheckers, and a recorded checker
// is an enemy piece (in double check either checker may be the one recorded).
bool checkStateIsOk(const Position& pos);

// Copies the board, its keys and the used part of the undo and check stacks
// from one record to another ...
void copyPosition(Position& dst, const Position& src);
// ... or the board and its keys alone (not historyPly or the stacks).
void copyBoard(Position& dst, const Position& src);
