// Coordinate notation and SAN, both ways. The writers return text in a buffer
// of their own that the next call overwrites.
#pragma once

#include "board/position.h"

const char* moveToCoord(Move move);
const char* moveToSan(const Position& pos, Move move);
int parseCoordMove(const Position& pos, const char* text, Move* out);
// A king move onto one of its own rooks as castling toward that rook, the way
// castling reads while it is written as king takes rook; any other move as it is.
Move kingTakesRookAsCastling(const Position& pos, Move move);
int parseSanMove(const Position& pos, const char* text, Move* out);
int pieceMayMoveAlong(const Position& pos, Square square, int direction);
// Rebuilds the flag bits (capture, pawn, double push, en passant, promotion)
// of a move known only by its low 24 bits.
Move completeMove(const Position& pos, Move move);
