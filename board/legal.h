// SPDX-License-Identifier: GPL-3.0-or-later
// The legal moves of a position, for the readers and writers of moves (SAN,
// PGN, the book) rather than the search: the generators give pseudo-legal
// moves and makeMove refuses the ones that leave the king in check, so here
// every generated move is tried once. Every promotion piece is included.
#pragma once

#include "board/move_list.h"
#include "board/position.h"

struct LegalMoves {
    Move move[MaxMovesPerPosition];
    int count = 0;
};

// Every legal move of the position, in the generator's order; `pos` comes
// back as it was.
void generateLegalMoves(Position& pos, LegalMoves& legal);

// The legal move that `move` names by its low 24 bits (squares, promotion
// piece, castling), with the generator's flags; 0 when it names none.
Move findLegalMove(Position& pos, Move move);
