// SPDX-License-Identifier: GPL-3.0-or-later
// Coordinate notation and SAN, both ways. The writers return text in a buffer
// of their own that the next call overwrites.
#pragma once

#include "board/position.h"

// Coordinates, a promotion piece in upper case ("a7a8Q"): the xboard form.
const char* moveToCoord(Move move);
// Coordinates with the promotion piece in lower case ("a7a8q"): the UCI form.
const char* moveToUci(Move move);
// A castling move as the king taking its own castling rook ("e1h1", "b1a1"),
// any other move as it is; pos is a position of the same game (the rooks'
// files are the game's), the move's colour that of its back rank.
Move castlingAsKingTakesRook(const Position& pos, Move move);
// moveToCoord and moveToUci of a move of pos: in Chess960 castling is
// written as king takes rook, otherwise they write what the others do.
const char* moveToCoordIn(const Position& pos, Move move);
const char* moveToUciIn(const Position& pos, Move move);
// SAN in the engine's own form (its thinking lines, move list and book
// listing): a piece is told apart from every other of its kind that reaches
// the to-square, pins not considered, and no check mark is written.
const char* moveToSan(const Position& pos, Move move);
// Standard SAN (PGN export): told apart from the other legal moves only,
// with "+" or "#" when the move gives check or mate. `pos` is the position
// before the move and comes back unchanged.
const char* moveToStandardSan(Position& pos, Move move);
// The legal move that a SAN text (or coordinate or long algebraic move:
// "e2-e4", "Ng1xf3") names, or 0: the lenient SAN reader first, then
// coordinates, then long algebraic, then the exact standard SAN of every
// legal move. Check marks, !? suffixes and "e.p." are ignored.
Move readLegalMove(Position& pos, const char* text);
int parseCoordMove(const Position& pos, const char* text, Move* out);
// A king move onto one of its own rooks as castling toward that rook, the way
// castling reads while it is written as king takes rook; any other move as it is.
// Coordinates in Chess960 read king takes rook so by themselves, and a king
// move onto g1/c1 (g8/c8) as castling where it cannot be a plain king step.
Move kingTakesRookAsCastling(const Position& pos, Move move);
int parseSanMove(const Position& pos, const char* text, Move* out);
int pieceMayMoveAlong(const Position& pos, Square square, int direction);
// Rebuilds the flag bits (capture, pawn, double push, en passant, promotion)
// of a move known only by its low 24 bits.
Move completeMove(const Position& pos, Move move);
